/*
 * Decides by trial whether case matters to a translated pattern. Literals are looked up one by one
 * in the case classes; then each distinct set is compiled alone and tried on the members of those
 * classes, until one class turns out to be split.
 */
#include "ruvo/regex_case.hpp"

// Must precede the include, so that the unsuffixed PCRE2 names mean the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <string>

#include "lib/support/unicode_case.hpp"

namespace app_lib::ruvo {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+017F gives 0xC0 | 5 = 0xC5, then 0x80 | 0x3F = 0xBF.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// True when the set `text` (a class or escape in PCRE2 syntax, matched with case) holds each case
// class whole or not at all. A text that does not compile on its own counts as not closed.
bool closed_under_case(const std::string& text) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), PCRE2_UTF | PCRE2_UCP,
                                   &error, &offset, nullptr);
  if (code == nullptr) return false;
  pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
  const auto holds = [&](char32_t c) {
    const std::string subject = utf8(c);
    // Anchored at both ends, the set must take the whole character; an error code is negative and
    // counts as not held.
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                       PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_NO_UTF_CHECK, data, nullptr) >= 0;
  };
  bool closed = true;
  for (const auto members : support::simple_case_classes()) {
    // The other members must agree with the first: `[a-c]` holds a but not A, so it is not closed.
    const bool first = holds(members.front());
    if (!std::all_of(members.begin() + 1, members.end(), [&](char32_t c) { return holds(c) == first; })) {
      closed = false;
      break;
    }
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  return closed;
}

}  // namespace

bool ignoring_case_changes_nothing(const TranslatedPattern& pattern) {
  for (const char32_t c : pattern.literals) {
    if (!support::simple_case_class(c).empty()) return false;
  }
  // Sorting brings equal texts together for `unique`, which spares repeated compiling and walks
  // over the case classes.
  std::vector<std::string> sets = pattern.sets;
  std::sort(sets.begin(), sets.end());
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  return std::all_of(sets.begin(), sets.end(), closed_under_case);
}

bool folds_within_ascii(char c) {
  // The cast keeps a byte above 0x7F from widening as a negative number.
  const auto members = support::simple_case_class(static_cast<unsigned char>(c));
  return std::all_of(members.begin(), members.end(), [](char32_t m) { return m < 0x80; });
}

}  // namespace app_lib::ruvo
