#pragma once
// The JSON type of the host. Ordered, so that result records keep the key order their type lists.
#include <nlohmann/json.hpp>

namespace cuenzo {
using Json = nlohmann::ordered_json;
}
