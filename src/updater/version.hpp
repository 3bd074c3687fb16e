// Semantic versions (MAJOR.MINOR.PATCH[-PRE][+BUILD]) and their precedence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib::updater {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// Strict semantic-version syntax: no leading zeros in numbers, identifiers of [0-9A-Za-z-]; the build
// part is checked and dropped (it takes no part in precedence).
std::optional<Version> parse_version(std::string_view text);

// Below zero when `a` precedes `b`, zero when equal in precedence, above zero otherwise. A pre-release
// precedes its release; numeric identifiers compare as numbers and precede alphanumeric ones.
int compare_versions(const Version& a, const Version& b);

}  // namespace app_lib::updater
