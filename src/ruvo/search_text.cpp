#include "ruvo/search_text.hpp"

#include <algorithm>
#include <array>

#include "ruvo/search_template.hpp"
#include "ruvo/text_lines.hpp"

namespace app_lib::ruvo {
namespace {

// UTF-16 offsets of ascending byte positions in one line, counted from the last position asked.
class Utf16Cursor {
 public:
  explicit Utf16Cursor(std::string_view line) : line_(line) {}
  std::uint32_t at(std::size_t pos) {
    for (; byte_ < pos; ++byte_) {
      const auto b = static_cast<unsigned char>(line_[byte_]);
      if ((b & 0xC0) != 0x80) units_ += b >= 0xF0 ? 2 : 1;
    }
    return units_;
  }

 private:
  std::string_view line_;
  std::size_t byte_ = 0;
  std::uint32_t units_ = 0;
};

// The non-empty matches of every line in order, each line a haystack of its own, at most `limit`
// of them, and the lines that hold them; the lines before the one holding `candidate` (from
// `first_candidate`) are passed over. A line on which matching fails (a limit reached) is passed
// over, with none of its matches, and listed in `left_out`; the search ends at the one that
// spends the bounds' budget, or before a line once the search is stopped.
struct FoundMatches {
  std::vector<LineMatch> matches;
  std::vector<TextLine> lines;  // each line with matches once, ascending
  std::vector<std::size_t> left_out;
  bool stopped = false;
};

FoundMatches find_matches(RegexMatcher& matcher, TextLines& lines, std::size_t candidate, std::size_t limit,
                          const SearchBounds& bounds) {
  FoundMatches result;
  if (limit == 0 || bounds.left_out_budget == 0) return result;
  // Matches one line; false once the search ends.
  const auto match_line = [&](const TextLine& line) {
    if (bounds.stopped && bounds.stopped()) {
      result.stopped = true;
      return false;
    }
    const std::size_t before = result.matches.size();
    const Status status = for_each_match(matcher, lines.of(line), [&](MatchSpan span) {
      if (span.start == span.end) return true;
      result.matches.push_back(LineMatch{line.index, span});
      return result.matches.size() < limit;
    });
    if (!status.ok()) {
      // A line the engine gives up on (a limit reached) is passed over whole; the next ones are not.
      result.left_out.push_back(line.index);
      result.matches.resize(before);
      if (result.left_out.size() >= bounds.left_out_budget) return false;
    } else if (result.matches.size() > before) {
      result.lines.push_back(line);
    }
    return result.matches.size() < limit;
  };

  std::optional<TextLine> line = lines.first();
  if (matcher.scans_lines()) {
    // Jump from one line that may match to the next; a line before a scan hit cannot match. A
    // candidate of 0 may stand for a scan that failed: that one is run again.
    std::size_t start = candidate;
    bool scan = candidate == 0;
    while (line) {
      if (scan) {
        const FindOutcome outcome = matcher.scan(lines.text(), line->start, start);
        if (outcome == FindOutcome::none) return result;
        if (outcome == FindOutcome::failed) break;  // go on line by line
      }
      scan = true;
      const std::optional<TextLine> hit = lines.at(start);
      if (!hit || !match_line(*hit)) return result;
      line = lines.after(*hit);
    }
  }
  for (; line; line = lines.after(*line)) {
    if (!match_line(*line)) return result;
  }
  return result;
}

// The piece of a line that is sent: the whole line, or for a long one at most kShownLineBytes
// from a little before `first` (its first match), cut between characters.
struct ShownPiece {
  std::size_t start = 0;
  std::size_t length = 0;
};

std::size_t character_start(std::string_view text, std::size_t pos) {
  while (pos > 0 && pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

ShownPiece shown_piece(std::string_view line, std::size_t first) {
  if (line.size() <= kShownLineBytes) return {0, line.size()};
  const std::size_t start = character_start(line, first > kShownBeforeMatch ? first - kShownBeforeMatch : 0);
  const std::size_t end =
      start + kShownLineBytes >= line.size() ? line.size() : character_start(line, start + kShownLineBytes);
  return {start, end - start};
}

// The line `index` of the text as it is sent, with the ranges of the matches from `next` on that
// are on it; `next` moves past them.
SearchLine shown_line(std::size_t index, std::string_view text, std::vector<LineMatch>::const_iterator& next,
                      std::vector<LineMatch>::const_iterator end) {
  const bool matched = next != end && next->line == index;
  const ShownPiece piece = shown_piece(text, matched ? next->span.start : 0);
  SearchLine shown{static_cast<std::uint32_t>(index + 1), std::string(text.substr(piece.start, piece.length)), {}, {}};
  Utf16Cursor cursor(text);
  if (piece.length < text.size()) shown.text_start = cursor.at(piece.start);
  for (; next != end && next->line == index; ++next) {
    const std::uint32_t start = cursor.at(next->span.start);
    shown.ranges.emplace_back(start, cursor.at(next->span.end));
  }
  return shown;
}

// What `lines_with_context` shows, for the lines found: each line with matches and the lines
// within two lines of one, ascending, each once.
std::vector<SearchLine> shown_lines(const TextLines& lines, const FoundMatches& found) {
  std::vector<SearchLine> out;
  out.reserve(found.lines.size() * (2 * kSearchContextLines + 1));
  auto next_match = found.matches.cbegin();
  std::optional<TextLine> last;  // the last line shown
  const auto show = [&](const TextLine& line) {
    out.push_back(shown_line(line.index, lines.of(line), next_match, found.matches.end()));
    last = line;
  };
  // Shows the lines after the last one shown up to `through`, or to the last line.
  const auto show_after = [&](std::size_t through) {
    while (last && last->index < through) {
      const std::optional<TextLine> line = lines.after(*last);
      if (!line) return;
      show(*line);
    }
  };
  for (const TextLine& matched : found.lines) {
    if (last) show_after(std::min(last->index + kSearchContextLines, matched.index - 1));
    const std::size_t low = matched.index >= kSearchContextLines ? matched.index - kSearchContextLines : 0;
    const std::size_t from = last ? std::max(low, last->index + 1) : low;
    std::array<TextLine, kSearchContextLines> before{};
    std::size_t count = 0;
    for (TextLine line = matched; line.index > from;) {
      line = lines.before(line);
      before[count++] = line;
    }
    while (count > 0) show(before[--count]);
    show(matched);
  }
  if (last) show_after(last->index + kSearchContextLines);
  return out;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t newline = text.find('\n', pos);
    if (newline == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    std::size_t end = newline;
    if (end > pos && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(pos, end - pos));
    pos = newline + 1;
  }
  return lines;
}

std::uint32_t utf16_offset(std::string_view line, std::size_t pos) { return Utf16Cursor(line).at(pos); }

std::optional<std::size_t> first_candidate(RegexMatcher& matcher, std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (!matcher.scans_lines()) return 0;
  std::size_t start = 0;
  const FindOutcome outcome = matcher.scan(text, 0, start);
  if (outcome == FindOutcome::none) return std::nullopt;
  return outcome == FindOutcome::found ? start : 0;
}

std::vector<SearchLine> lines_with_context(const std::vector<std::string_view>& lines,
                                           const std::vector<LineMatch>& matches) {
  std::vector<std::size_t> shown;
  for (const LineMatch& match : matches) {
    const std::size_t low = match.line >= kSearchContextLines ? match.line - kSearchContextLines : 0;
    const std::size_t high = std::min(match.line + kSearchContextLines, lines.size() - 1);
    for (std::size_t i = shown.empty() ? low : std::max(low, shown.back() + 1); i <= high; ++i) shown.push_back(i);
  }
  std::vector<SearchLine> out;
  out.reserve(shown.size());
  auto next = matches.cbegin();
  for (const std::size_t index : shown) out.push_back(shown_line(index, lines[index], next, matches.cend()));
  return out;
}

TextSearch search_text(RegexMatcher& matcher, std::string_view text, std::size_t limit, const SearchBounds& bounds) {
  const std::optional<std::size_t> candidate = first_candidate(matcher, text);
  if (!candidate) return TextSearch{};
  return search_text_from(matcher, text, *candidate, limit, bounds);
}

TextSearch search_text_from(RegexMatcher& matcher, std::string_view text, std::size_t candidate, std::size_t limit,
                            const SearchBounds& bounds) {
  TextSearch search;
  TextLines lines(text);
  FoundMatches found = find_matches(matcher, lines, candidate, limit, bounds);
  search.match_count = found.matches.size();
  search.left_out = std::move(found.left_out);
  search.stopped = found.stopped;
  if (!found.matches.empty()) search.lines = shown_lines(lines, found);
  return search;
}

std::size_t held_bytes(const TextSearch& search) {
  std::size_t bytes = search.lines.capacity() * sizeof(SearchLine);
  for (const SearchLine& line : search.lines) {
    bytes += line.text.capacity() + line.ranges.capacity() * sizeof(line.ranges[0]);
  }
  return bytes;
}

namespace {

// Keeps of each line the ranges `keep(line)` says, at most, and the lines still context of a
// line with ranges.
template <typename Keep>
void keep_ranges(TextSearch& search, Keep&& keep) {
  std::vector<std::uint32_t> matched;
  std::size_t kept = 0;
  for (SearchLine& line : search.lines) {
    line.ranges.resize(std::min(line.ranges.size(), keep(line, kept)));
    kept += line.ranges.size();
    if (!line.ranges.empty()) matched.push_back(line.line);
  }
  search.match_count = kept;
  // Both lists ascend: a line stays when the nearest matched line at or after its start is close.
  auto near = matched.begin();
  std::erase_if(search.lines, [&](const SearchLine& line) {
    while (near != matched.end() && *near + kSearchContextLines < line.line) ++near;
    return near == matched.end() || *near > line.line + kSearchContextLines;
  });
}

}  // namespace

void truncate_search(TextSearch& search, std::size_t budget) {
  if (search.match_count <= budget) return;
  keep_ranges(search, [&](const SearchLine&, std::size_t kept) { return budget - kept; });
}

void cut_search_after(TextSearch& search, std::size_t last_line) {
  keep_ranges(search,
              [&](const SearchLine& line, std::size_t) { return line.line <= last_line + 1 ? line.ranges.size() : 0; });
}

Result<ReplaceOutcome> replace_in_text(RegexMatcher& matcher, std::string_view text, std::string_view replacement,
                                       bool is_regex, const std::optional<std::vector<std::uint32_t>>& occurrences) {
  ReplaceOutcome outcome;
  outcome.text.reserve(text.size());
  std::size_t copied = 0;
  const auto replace = [&](std::size_t start, std::size_t end) {
    outcome.text.append(text.substr(copied, start - copied));
    if (is_regex) {
      expand_template(
          replacement, [&](std::string_view name) { return matcher.group(name); }, outcome.text);
    } else {
      outcome.text.append(replacement);
    }
    copied = end;
    ++outcome.replaced;
  };

  Status status = ok_status();
  if (!occurrences) {
    status = for_each_match(matcher, text, [&](MatchSpan span) {
      replace(span.start, span.end);
      return true;
    });
  } else {
    std::vector<std::uint32_t> chosen = *occurrences;
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    std::erase(chosen, 0U);
    std::uint64_t number = 0;
    for (const std::string_view line : split_lines(text)) {
      if (chosen.empty() || number >= chosen.back()) break;
      const std::size_t base = static_cast<std::size_t>(line.data() - text.data());
      // A line the engine gives up on is passed over whole, as the search passes it over: what
      // its matches did is taken back and they stay unnumbered.
      if (number >= kMaxSearchMatches) break;
      const std::size_t written = outcome.text.size();
      const std::size_t copied_before = copied;
      const std::uint32_t replaced_before = outcome.replaced;
      const std::uint64_t number_before = number;
      const Status line_status = for_each_match(matcher, line, [&](MatchSpan span) {
        if (span.start == span.end) return true;
        ++number;
        if (std::binary_search(chosen.begin(), chosen.end(), number)) replace(base + span.start, base + span.end);
        // The line is matched to its end, as the search matches it, or to the search's last match.
        return number < kMaxSearchMatches;
      });
      if (!line_status.ok()) {
        outcome.text.resize(written);
        copied = copied_before;
        outcome.replaced = replaced_before;
        number = number_before;
      }
    }
  }
  if (!status.ok()) return Error{"invalidRegex: " + status.error()};
  if (outcome.replaced == 0) return ReplaceOutcome{std::string(text), 0};
  outcome.text.append(text.substr(copied));
  return outcome;
}

}  // namespace app_lib::ruvo
