// Matching one document's text: lines, per-line matches with UTF-16 ranges, context lines, and
// the text replace. Pure logic over a text already read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// A line longer than this is sent cut: a piece of at most this many bytes, from a little before
// its first match (from its start when it has none).
inline constexpr std::size_t kShownLineBytes = 4096;
inline constexpr std::size_t kShownBeforeMatch = 256;

struct SearchLine {
  std::uint32_t line = 0;  // 1-based
  std::string text;        // the whole line, or the piece of a long line that is sent
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // UTF-16 offsets into the whole line, end exclusive
  std::optional<std::uint32_t> text_start;                      // a cut line: the UTF-16 offset `text` begins at
};

// The matching lines and every line within two lines of one, ascending, each once; a long line cut.
std::vector<SearchLine> lines_with_context(const std::vector<std::string_view>& lines,
                                           const std::vector<LineMatch>& matches);

// What ends the search of a text before its last line, besides `limit` matches: the lines it may
// leave out because matching them reached the engine's limit (the search ends at the last of
// them), and a check, made before each line, that the search as a whole was stopped.
struct SearchBounds {
  std::size_t left_out_budget = static_cast<std::size_t>(-1);
  std::function<bool()> stopped;  // none: never
};

// The search of one text: its matching lines with their context and the number of matches, at
// most `limit`. Lines passed over because matching them reached the engine's limit are listed
// by their 0-based index, at most the budget's number; `stopped` tells that the lines after the
// last one searched were left out because the search was stopped.
struct TextSearch {
  std::vector<SearchLine> lines;
  std::size_t match_count = 0;
  std::vector<std::size_t> left_out;
  bool stopped = false;
};
TextSearch search_text(RegexMatcher& matcher, std::string_view text, std::size_t limit,
                       const SearchBounds& bounds = {});
// The same for a text whose `first_candidate` is known.
TextSearch search_text_from(RegexMatcher& matcher, std::string_view text, std::size_t candidate, std::size_t limit,
                            const SearchBounds& bounds = {});

// About the memory the lines of a text search take.
std::size_t held_bytes(const TextSearch& search);

// Keeps the first `budget` matches of a text search and the lines that are still context of them.
void truncate_search(TextSearch& search, std::size_t budget);
// Keeps the matches of a text search on its lines up to the 0-based `last_line` and the lines
// that are still context of them.
void cut_search_after(TextSearch& search, std::size_t last_line);

struct ReplaceOutcome {
  std::string text;
  std::uint32_t replaced = 0;
};

// Without `occurrences`, every match of the whole text (empty ones included) is replaced, and a
// match-time failure answers "invalidRegex: " and the engine's text. With them, the non-empty
// matches are numbered from 1 line by line as the search reports them, and only those with a
// listed number are replaced; a line whose matching reaches the engine's limit is passed over
// whole, its matches unnumbered, as the search passes it over. With `is_regex` the replacement is
// a template.
Result<ReplaceOutcome> replace_in_text(RegexMatcher& matcher, std::string_view text, std::string_view replacement,
                                       bool is_regex, const std::optional<std::vector<std::uint32_t>>& occurrences);

}  // namespace app_lib::ruvo
