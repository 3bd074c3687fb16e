// The search's own regular-expression dialect, rewritten into a PCRE2 pattern.
//
// The dialect is Perl-like without look-around, back-references, recursion, conditionals,
// callouts, verbs, "\K" or octal escapes (all refused here), and with "\w", "\W", "\b" and "\B"
// meaning Unicode words: letters, marks, decimal digits and connector punctuation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app_lib::ruvo {

enum class DialectMode {
  // The pattern runs on one haystack exactly as the user wrote it.
  exact,
  // A wider pattern for scanning a whole file at once: every match of the exact pattern inside one
  // line (a haystack of its own) is also a match of this pattern over the whole text, at the same
  // start. "^", "$", "\A", "\z" and "\Z" become line-start and line-end tests.
  line_scan,
};

struct TranslatedPattern {
  std::string pcre;                         // the pattern handed to PCRE2
  std::vector<std::size_t> source_offsets;  // for each byte of `pcre`, the offset in the source it came from
  bool sets_case_option = false;            // an option setting names "i": case may be ignored in part
  // What the pattern matches, item by item, for deciding whether ignoring case can change it: every
  // character matched as itself, and the PCRE2 text of every class or escape that stands for a set
  // of characters (a word boundary stands for its word class).
  std::u32string literals;
  std::vector<std::string> sets;
  // The longest run of literal text outside groups that every match holds (empty when there is
  // none, or when the pattern is an alternation at the top).
  std::string required_literal;
};

// A dialect fault, refused before PCRE2 sees the pattern.
struct DialectFault {
  std::string message;
  std::size_t offset = 0;  // into the source pattern
};

// The translated pattern, or the first refused construct. A construct the dialect cannot widen
// for `line_scan` (such as "\G") answers a fault in that mode only.
std::variant<TranslatedPattern, DialectFault> translate_pattern(std::string_view source, DialectMode mode);

// Byte length of the UTF-8 character that starts at `pos` (1 at or past the end of the text).
std::size_t next_char_length(std::string_view text, std::size_t pos);

// The pattern text that matches `text` literally: every ASCII punctuation and white-space character is escaped.
std::string escape_literal(std::string_view text);

}  // namespace app_lib::ruvo
