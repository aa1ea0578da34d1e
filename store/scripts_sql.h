#pragma once
// The store's SQL scripts (store/migraciones/*.sql), embedded at build time, by file name.
#include <map>
#include <string>

namespace cuenzo {
const std::map<std::string, std::string>& scripts_sql();
}
