// Path pattern lists of the search: a small glob compiler over PCRE2.
//
// Syntax: "?" one character, "*" any run within one path component, "**" as a whole component
// any number of folders, "[…]" classes (negated by "!" or "^"), "{a,b}" alternatives, "\" escape.
// Matching ignores case, and nothing but "**" ever matches "/".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

struct pcre2_real_code_8;

namespace app_lib::ruvo {

// The expression text of one glob, anchored at neither end, or the fault's description.
Result<std::string> compile_glob(std::string_view glob);

class GlobSet {
 public:
  GlobSet(GlobSet&& other) noexcept;
  GlobSet& operator=(GlobSet&& other) noexcept;
  GlobSet(const GlobSet&) = delete;
  GlobSet& operator=(const GlobSet&) = delete;
  ~GlobSet();

  // True when at least one glob of the set matches the whole of `path`.
  bool matches(std::string_view path) const;

 private:
  friend Result<std::optional<GlobSet>> build_glob_set(std::string_view patterns);
  GlobSet() = default;
  pcre2_real_code_8* code_ = nullptr;
};

// The set of a comma-separated pattern list: each piece trimmed, trailing "/" removed, empty
// pieces skipped, and every pattern p added as p, "**/"+p, p+"/**" and "**/"+p+"/**". No pattern
// at all answers none. A fault answers "invalidGlob: " and its description.
Result<std::optional<GlobSet>> build_glob_set(std::string_view patterns);

}  // namespace app_lib::ruvo
