// Matching one document's text: lines, per-line matches with UTF-16 ranges, context lines, and
// the text replace. Pure logic over a text already read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "ruvo/search_regex.hpp"

namespace app_lib::ruvo {

inline constexpr std::size_t kMaxSearchMatches = 10000;
inline constexpr std::size_t kSearchContextLines = 2;

// The lines of a text: split at every "\n", one "\r" before it removed; a final piece without
// "\n" keeps its "\r"; no empty line after a final "\n"; an empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The UTF-16 length of the valid UTF-8 text before byte `pos` of `line`.
std::uint32_t utf16_offset(std::string_view line, std::size_t pos);

// One non-empty match of a line, as byte offsets into the line.
struct LineMatch {
  std::size_t line = 0;  // 0-based index into the lines
  MatchSpan span;
};

// A byte offset in the first line of the text that may hold a non-empty line match (a quick
// whole-text scan finds it; 0 when the matcher cannot scan), or nothing when no line can. The
// text need not be well-formed UTF-8.
std::optional<std::size_t> first_candidate(RegexMatcher& matcher, std::string_view text);

struct SearchLine {
  std::uint32_t line = 0;  // 1-based
  std::string text;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // UTF-16 offsets, end exclusive
};

// The matching lines and every line within two lines of one, ascending, each once.
std::vector<SearchLine> lines_with_context(const std::vector<std::string_view>& lines,
                                           const std::vector<LineMatch>& matches);

// The search of one text: its matching lines with their context and the number of matches, at
// most `limit`. `failure` is set when a line was passed over because matching it failed.
struct TextSearch {
  std::vector<SearchLine> lines;
  std::size_t match_count = 0;
  std::optional<std::string> failure;
};
TextSearch search_text(RegexMatcher& matcher, std::string_view text, std::size_t limit);
// The same for a text whose `first_candidate` is known.
TextSearch search_text_from(RegexMatcher& matcher, std::string_view text, std::size_t candidate, std::size_t limit);

// About the memory the lines of a text search take.
std::size_t held_bytes(const TextSearch& search);

// Keeps the first `budget` matches of a text search and the lines that are still context of them.
void truncate_search(TextSearch& search, std::size_t budget);

struct ReplaceOutcome {
  std::string text;
  std::uint32_t replaced = 0;
};

// Without `occurrences`, every match of the whole text (empty ones included) is replaced. With
// them, the non-empty matches are numbered from 1 line by line as the search reports them, and
// only those with a listed number are replaced. With `is_regex` the replacement is a template.
// A match-time failure answers "invalidRegex: " and the engine's text.
Result<ReplaceOutcome> replace_in_text(RegexMatcher& matcher, std::string_view text, std::string_view replacement,
                                       bool is_regex, const std::optional<std::vector<std::uint32_t>>& occurrences);

}  // namespace app_lib::ruvo
