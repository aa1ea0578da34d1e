#pragma once
// The version mark: every build of the program carries, in its executable, its own version between
// `kInicioMarcaVersion` and `kFinMarcaVersion`, so that a downloaded package's program can be told
// apart from what its manifest says before it is installed.
#include <optional>
#include <string>
#include <string_view>

namespace cuenzo {

inline constexpr std::string_view kInicioMarcaVersion = "\x02" "ardel-cuenzo-version:";
inline constexpr char kFinMarcaVersion = '\x03';

// The mark of this build, as it is in its executable.
std::string_view marca_de_este_programa();

// The version the program `programa` (an executable's bytes) carries: the text of its marks, which
// must all agree. A start text not followed by 1 to 64 characters of a version ([0-9A-Za-z.+-]) and
// the end character is not a mark. None when there is no mark or two disagree.
std::optional<std::string> version_del_programa(std::string_view programa);

}  // namespace cuenzo
