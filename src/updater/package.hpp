// The update package: a gzip-compressed tar holding exactly one regular file named `ruvo`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace app_lib::updater {

inline constexpr std::string_view kExecutableMember = "ruvo";

// The bytes of the package's one member. Refused: another compression or format, another name (a
// path included), a link or any other kind of entry, a second member, a member larger than
// `max_bytes`, and a truncated or damaged archive.
Result<std::string> unpack_executable(std::string_view package, std::uint64_t max_bytes);

}  // namespace app_lib::updater
