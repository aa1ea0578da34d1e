#pragma once
// Text helpers of the AI programs (the UTF-8 checks and repairs are the host's, in nucleo/utf8.h).
#include <string>
#include <string_view>

#include "nucleo/utf8.h"

namespace cuenzo::ia {

// The text without Unicode white space (the White_Space property) at both ends. An ill-formed byte
// counts as a character that is not white space.
std::string recortar(std::string_view texto);

}  // namespace cuenzo::ia
