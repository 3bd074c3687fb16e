// The compiled search query and the loop over its matches.
//
// A query compiles to one PCRE2 expression (UTF, UCP, JIT) through the search dialect: "$" only at
// the very end, "." never matching "\n", "\n" the only newline, no "\C", nesting limit 250, at
// most 10 MiB compiled, and match, depth and heap limits so that no match runs without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/support/result.hpp"
#include "ruvo/regex_dialect.hpp"
#include "ruvo/search_needle.hpp"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

namespace app_lib::ruvo {

inline constexpr std::uint32_t kRegexNestingLimit = 250;
inline constexpr std::size_t kRegexSizeLimit = 10485760;

struct MatchSpan {
  std::size_t start = 0;  // byte offsets into the haystack, end exclusive
  std::size_t end = 0;
};

// A compiled query. Matching goes through a `RegexMatcher`; one expression serves many matchers.
class SearchRegex {
 public:
  SearchRegex(SearchRegex&& other) noexcept;
  SearchRegex& operator=(SearchRegex&& other) noexcept;
  SearchRegex(const SearchRegex&) = delete;
  SearchRegex& operator=(const SearchRegex&) = delete;
  ~SearchRegex();

  // True when a whole text can be scanned for the first line that may hold a match.
  bool scans_lines() const { return needle_.has_value() || scan_ != nullptr || required_byte_.has_value(); }
  // False when the query ignores case but compiled with case, since ignoring it changed nothing.
  bool ignores_case() const { return ignores_case_; }

 private:
  friend class RegexMatcher;
  friend Result<SearchRegex> build_search_regex(std::string_view, bool, bool, bool);
  SearchRegex() = default;
  pcre2_real_code_8* exact_ = nullptr;
  pcre2_real_code_8* scan_ = nullptr;  // see DialectMode::line_scan; may be absent
  // A byte found in every match, where one is known: the scan then looks for it alone.
  std::optional<char> required_byte_;
  // Literal text found in every match, where the pattern shows some: the scan looks for it first.
  std::optional<NeedleScan> needle_;
  bool ignores_case_ = false;
};

// Compiles the query: the literal text escaped unless `is_regex`, wrapped in "\b(?:…)\b" when
// `whole_word`. Fails with "invalidRegex: " and the description of the fault on one line. A query
// that ignores case is compiled with case when that cannot change what it matches (no character
// in it has another case form under simple case folding), which lets the scans look for bytes.
Result<SearchRegex> build_search_regex(std::string_view query, bool case_sensitive, bool whole_word, bool is_regex);

enum class FindOutcome { found, none, failed };

// The per-thread state of matching one expression: match data, limits and the JIT stack.
class RegexMatcher {
 public:
  explicit RegexMatcher(const SearchRegex& regex);
  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;
  ~RegexMatcher();

  // The leftmost match that starts at or after `from` in `subject` (valid UTF-8; `from` on a
  // character boundary). Text before `from` is still seen by boundary tests.
  FindOutcome find(std::string_view subject, std::size_t from, MatchSpan& match);
  // Only when the expression `scans_lines()`: a position at or after `from` in the first line of
  // `subject` from there that may hold a match (the start of a match of the line-scanning
  // expression, or the next byte that every match contains); none when no line from `from` on
  // can match. `subject` may be ill-formed UTF-8: such bytes never match.
  FindOutcome scan(std::string_view subject, std::size_t from, std::size_t& start);
  bool scans_lines() const { return regex_.scans_lines(); }
  // The engine's description of the last failed find or scan.
  const std::string& failure() const { return failure_; }

  // A group of the last match found by `find`: by number ("0" the whole match) or by name.
  // Nothing for a group that does not exist or did not take part.
  std::optional<std::string_view> group(std::string_view name_or_number) const;

 private:
  FindOutcome run(pcre2_real_code_8* code, pcre2_real_match_data_8* data, std::string_view subject, std::size_t from);

  const SearchRegex& regex_;
  pcre2_real_match_context_8* context_ = nullptr;
  pcre2_real_jit_stack_8* jit_stack_ = nullptr;
  pcre2_real_match_data_8* exact_data_ = nullptr;
  pcre2_real_match_data_8* scan_data_ = nullptr;
  std::string_view last_subject_;
  std::string failure_;
};

// Calls `on_match(MatchSpan)` for every match of `haystack` in order: leftmost-first and never
// overlapping; an empty match that starts where the previous match ended is dropped, and after an
// empty match the search goes on one character further. `on_match` returns false to stop early.
// A match-time failure (a limit reached) ends the loop with the engine's description.
template <typename OnMatch>
Status for_each_match(RegexMatcher& matcher, std::string_view haystack, OnMatch&& on_match) {
  std::size_t pos = 0;
  std::optional<std::size_t> last_end;
  while (pos <= haystack.size()) {
    MatchSpan span;
    const FindOutcome outcome = matcher.find(haystack, pos, span);
    if (outcome == FindOutcome::none) break;
    if (outcome == FindOutcome::failed) return Error{matcher.failure()};
    if (span.start == span.end) {
      if (last_end != span.start) {
        if (!on_match(span)) break;
        last_end = span.end;
      }
      if (span.start >= haystack.size()) break;
      pos = span.start + next_char_length(haystack, span.start);
    } else {
      if (!on_match(span)) break;
      last_end = span.end;
      pos = span.end;
    }
  }
  return ok_status();
}

}  // namespace app_lib::ruvo
