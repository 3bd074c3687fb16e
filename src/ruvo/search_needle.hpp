// A byte search for a literal that every match of a query holds: the quick first step of scanning
// a whole text for the lines that may match.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app_lib::ruvo {

class NeedleScan {
 public:
  // Nothing when fewer than two bytes of `literal` can be looked for. With `ignore_case` only the
  // longest part whose characters have no other case form, or fold within ASCII (every ASCII
  // letter but k and s), is looked for, its letters in either case.
  static std::optional<NeedleScan> make(std::string_view literal, bool ignore_case);

  // The start of the first occurrence at or after `from`, or npos. Any bytes may be searched.
  std::size_t find(std::string_view text, std::size_t from) const;

  const std::string& bytes() const { return folded_; }

 private:
  NeedleScan() = default;
  bool at(const char* text) const;

  std::string folded_;  // the bytes looked for, letters in small letters where case is ignored
  std::string masks_;   // for each byte 0x20 where either case matches, else 0
  bool folds_ = false;  // some byte matches in either case
  // Two rare bytes of the needle, looked for together before the rest is compared.
  std::size_t first_ = 0;
  std::size_t second_ = 0;
};

}  // namespace app_lib::ruvo
