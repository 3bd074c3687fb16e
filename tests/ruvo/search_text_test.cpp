// The shared table of search and replace cases (search_cases.json), run against the text search
// and the text replace (the user interface's in-memory search reads the same table), and the text
// search against every line matched on its own.
#include "ruvo/search_text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/paths.hpp"
#include "core/json.hpp"
#include "ruvo/glob_set.hpp"
#include "ruvo/search_regex.hpp"

namespace app_lib::ruvo {
namespace {

Json load_cases() {
  const auto path = ruvo_test::source_path("tests/ruvo/search_cases.json");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// Parsed on the first call and kept for the whole run. The SearchCases tests share this one table,
// so it is handed out as const.
const Json& cases() {
  static const Json table = load_cases();
  return table;
}

// The cases of a kind: its main section and the section of dialect cases.
std::vector<Json> cases_of(const std::string& section, const std::string& dialect_section) {
  std::vector<Json> all;
  for (const std::string& name : {section, dialect_section}) {
    // A missing section adds nothing. The check has to come first, because operator[] on a const
    // Json cannot insert a key and must not be asked for an absent one.
    if (!cases().contains(name)) continue;
    for (const Json& c : cases()[name]) all.push_back(c);
  }
  return all;
}

Result<SearchRegex> compile_case(const Json& c) {
  return build_search_regex(c["query"].get<std::string>(), c["caseSensitive"].get<bool>(), c["wholeWord"].get<bool>(),
                            c["isRegex"].get<bool>());
}

// ASSERT_FALSE leaves only this helper, not the test that called it, so the callers go on to the
// next case themselves. The table gives just the start of the message, and the whole message must
// stay on one line.
void expect_error(const Json& c, const Result<SearchRegex>& regex) {
  ASSERT_FALSE(regex.ok());
  EXPECT_TRUE(regex.error().starts_with(c["error"].get<std::string>())) << regex.error();
  EXPECT_EQ(regex.error().find('\n'), std::string::npos) << regex.error();
}

// cases_of passes over a missing section in silence, so without this test a renamed or lost
// section would leave SearchText and ReplaceText with fewer cases, or none, and still passing.
TEST(SearchCases, TableIsPresent) {
  ASSERT_TRUE(cases().contains("search"));
  ASSERT_TRUE(cases().contains("replace"));
}

// Turns each result into the table's own shape and compares the two as JSON text. A line with one
// match at columns 4 to 7 becomes [line, [[4,7]]], and a context line becomes [line, []].
TEST(SearchCases, SearchText) {
  for (const Json& c : cases_of("search", "searchDialect")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    auto regex = compile_case(c);
    if (c.contains("error")) {
      expect_error(c, regex);
      continue;
    }
    ASSERT_TRUE(regex.ok()) << regex.error();
    RegexMatcher matcher(regex.value());
    const std::string text = c["text"].get<std::string>();
    const TextSearch found = search_text(matcher, text, kMaxSearchMatches);
    EXPECT_TRUE(found.left_out.empty());
    Json actual = Json::array();
    std::size_t ranges = 0;
    for (const SearchLine& line : found.lines) {
      Json pairs = Json::array();
      for (const auto& [start, end] : line.ranges) pairs.push_back(Json::array({start, end}));
      ranges += line.ranges.size();
      actual.push_back(Json::array({line.line, pairs}));
    }
    Json expected = Json::array();
    for (const Json& line : c["lines"]) {
      expected.push_back(Json::array({line[0], line[1]}));
      if (line.size() < 3) continue;  // the line's text, given where it matters
      for (const SearchLine& shown : found.lines) {
        if (shown.line == line[0].get<std::uint32_t>()) {
          EXPECT_EQ(shown.text, line[2].get<std::string>());
        }
      }
    }
    EXPECT_EQ(actual.dump(), expected.dump());
    EXPECT_EQ(found.match_count, ranges);
  }
}

TEST(SearchCases, ReplaceText) {
  for (const Json& c : cases_of("replace", "replaceDialect")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    auto regex = compile_case(c);
    if (c.contains("error")) {
      expect_error(c, regex);
      continue;
    }
    ASSERT_TRUE(regex.ok()) << regex.error();
    RegexMatcher matcher(regex.value());
    std::optional<std::vector<std::uint32_t>> occurrences;
    // Null leaves the optional empty, which is not the same as an empty list of occurrences. The
    // key must be there in each case, since a const Json cannot be asked for a missing one.
    if (!c["occurrences"].is_null()) occurrences = c["occurrences"].get<std::vector<std::uint32_t>>();
    const auto outcome = replace_in_text(matcher, c["text"].get<std::string>(), c["replacement"].get<std::string>(),
                                         c["isRegex"].get<bool>(), occurrences);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value().text, c["result"].get<std::string>());
    EXPECT_EQ(outcome.value().replaced, c["replacedCount"].get<std::uint32_t>());
  }
}

// A case can expect an error, whose whole text must match, a list that compiles to no set at all,
// or a set that is asked about each path in turn.
TEST(SearchCases, GlobLists) {
  for (const Json& c : cases()["globs"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    auto set = build_glob_set(c["patterns"].get<std::string>());
    if (c.contains("error")) {
      ASSERT_FALSE(set.ok());
      EXPECT_EQ(set.error(), c["error"].get<std::string>());
      continue;
    }
    ASSERT_TRUE(set.ok()) << set.error();
    if (c.contains("none")) {
      EXPECT_FALSE(set.value().has_value());
    }
    if (!c.contains("paths")) continue;
    ASSERT_TRUE(set.value().has_value());
    for (const auto& [path, selected] : c["paths"].items()) {
      EXPECT_EQ(set.value()->matches(path), selected.get<bool>()) << path;
    }
  }
}

TEST(SearchCases, SplitLines) {
  for (const Json& c : cases()["lines"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    std::vector<std::string> actual;
    for (const std::string_view line : split_lines(c["text"].get<std::string>())) actual.emplace_back(line);
    EXPECT_EQ(actual, c["lines"].get<std::vector<std::string>>());
  }
}

// The plain way: every line split off and matched, a line the engine gives up on passed over
// whole; the non-empty matches in order.
std::vector<LineMatch> plain_matches(RegexMatcher& matcher, const std::vector<std::string_view>& lines) {
  std::vector<LineMatch> matches;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The engine can give up after it has already reported matches of the line. The size from
    // before the line lets the resize below drop those, so a line counts as a whole or not at all.
    const std::size_t before = matches.size();
    const Status status = for_each_match(matcher, lines[i], [&](MatchSpan span) {
      if (span.start != span.end) matches.push_back(LineMatch{i, span});
      return true;
    });
    if (!status.ok()) matches.resize(before);
  }
  return matches;
}

// The plain matches shown with their context.
std::vector<SearchLine> plain_search_text(RegexMatcher& matcher, std::string_view text) {
  const std::vector<std::string_view> lines = split_lines(text);
  const std::vector<LineMatch> matches = plain_matches(matcher, lines);
  return matches.empty() ? std::vector<SearchLine>{} : lines_with_context(lines, matches);
}

// Flattens a result so that a failed comparison prints both sides in readable form, with a match
// on columns 0 to 3 as [0,3). text_start is not written, so a different cut shows only through the
// text.
std::string describe(const std::vector<SearchLine>& lines) {
  std::string out;
  for (const SearchLine& line : lines) {
    out += std::to_string(line.line) + " " + line.text;
    for (const auto& [start, end] : line.ranges) out += " [" + std::to_string(start) + "," + std::to_string(end) + ")";
    out += "\n";
  }
  return out;
}

TEST(SearchText, ShowsWhatMatchingEveryLineOnItsOwnShows) {
  // Matches on neighbouring lines, two to five lines apart, on the first and the last line, with
  // and without a final line end.
  const std::vector<std::vector<int>> placements = {
      {0}, {1}, {2}, {3}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {2, 3, 9}, {5, 11, 12, 19}, {19}, {18}, {17},
  };
  for (const char* query : {"cat", "\\bc\\w+", "^cat"}) {
    auto regex = build_search_regex(query, true, false, true);
    ASSERT_TRUE(regex.ok()) << regex.error();
    RegexMatcher matcher(regex.value());
    for (const std::vector<int>& placed : placements) {
      for (const char* end : {"\n", "\r\n", ""}) {
        std::string text;
        for (int line = 0; line < 20; ++line) {
          const bool match = std::find(placed.begin(), placed.end(), line) != placed.end();
          // The wide characters pull bytes and columns apart: the second cat starts at byte 12 but
          // at UTF-16 column 10, because the character before it takes three bytes and one unit.
          text += match ? "cat and \xE6\x9D\xB1 cat" : (line % 4 == 3 ? "" : "dog \xF0\x9F\x98\x80 dog");
          text += line < 19 ? (line % 3 == 0 ? "\r\n" : "\n") : end;
        }
        SCOPED_TRACE(std::string(query) + " " + testing::PrintToString(placed) + " " + testing::PrintToString(end));
        const TextSearch found = search_text(matcher, text, kMaxSearchMatches);
        EXPECT_EQ(describe(found.lines), describe(plain_search_text(matcher, text)));
      }
    }
  }
}

struct LineByLineCase {
  const char* name;
  std::string pattern;
  std::string text;
};

// The search finds, and the numbered replace numbers, exactly the matches of every line matched on
// its own: however the scan over the whole text and the required text read the pattern, and
// whatever line the engine gives up on.
TEST(SearchText, FindsAndNumbersWhatEveryLineMatchedOnItsOwnFinds) {
  const std::string prose = "the quick brown fox jumps over the lazy dog\nand then some words follow it here\n";
  // Several patterns could run over a line end if matched against the whole text. (?s)a[^x]. would
  // take "a\nb" there, but line by line it finds only "ab " on the third line. In the same way
  // o\W+\s*a could join the first two lines, yet only "o, a" in the second may count.
  const std::vector<LineByLineCase> cases = {
      {"a repeat of words and blanks before a digit", "(\\w+\\s)*\\d", prose + prose + "one 2 three\n" + prose},
      {"ten words or more", "(\\w+\\s){10,}", prose + "a b c d e f g h i j k l\n" + prose},
      {"a line of words only", "^(\\s*\\w+)+$", "# Title\n  indented words\n- item one\nplain words\n\nlast"},
      {"blanks and non-words do not join lines", "o\\W+\\s*a", "foo  \nand foo, a\n"},
      {"white space at a line end", "\\s+", "foo  \nbar baz"},
      {"an empty match", "x*", "axb\nxx"},
      {"a caret on each line", "^#", "#a\n#b\n"},
      {"a dollar on each line", "b$", "ab\nab\r\nab"},
      {"a negated class and a dot in single-line mode", "(?s)a[^x].", "a\nb\nab c\n"},
      {"not a horizontal blank, vertical blanks, line breaks", "a[\\H\\v]|a\\R", "a\nab\n"},
      {"a quantifier after a lone quote end", "abc\\E*", "ab\nabc\nabcc\n"},
      {"a quantifier after a comment", "abc(?#x)?d", "abd\nabcd\nabcd\n"},
      {"a line separator is a blank in extended mode", "(?x)ab\xE2\x80\xA8*c", "ac\nabc\n"},
      {"a next line is a blank in extended mode", "(?x)ab\xC2\x85?c", "ac\nabc\n"},
      {"a line the engine gives up on", "(a+)+$", "aaa\n" + std::string(40, 'a') + "b\naaa\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto regex = build_search_regex(c.pattern, true, false, true);
    ASSERT_TRUE(regex.ok()) << regex.error();
    RegexMatcher matcher(regex.value());
    const TextSearch found = search_text(matcher, c.text, kMaxSearchMatches);
    EXPECT_EQ(describe(found.lines), describe(plain_search_text(matcher, c.text)));
    const std::vector<std::string_view> lines = split_lines(c.text);
    const std::vector<LineMatch> matches = plain_matches(matcher, lines);
    EXPECT_EQ(found.match_count, matches.size());
    // Replaces one match at a time and compares with the same edit made by hand. Occurrences count
    // from 1 over the whole text, not per line. With x* on "axb\nxx", the second match is on the
    // line that starts at byte 4, so the expected text is "axb\n<>".
    for (std::size_t k = 0; k < matches.size(); ++k) {
      const std::size_t at = static_cast<std::size_t>(lines[matches[k].line].data() - c.text.data());
      std::string expected = c.text;
      expected.replace(at + matches[k].span.start, matches[k].span.end - matches[k].span.start, "<>");
      auto replaced = replace_in_text(matcher, c.text, "<>", false, std::vector<std::uint32_t>{std::uint32_t(k + 1)});
      ASSERT_TRUE(replaced.ok()) << replaced.error();
      EXPECT_EQ(replaced.value().text, expected) << "occurrence " << k + 1;
    }
  }
}

TEST(SearchText, LinesTheEngineGivesUpOnAreListedAndTheBudgetEndsTheText) {
  // The b after forty a's makes (a+)+$ fail only after trying a huge number of ways to split the
  // a's, more than the engine will do.
  const std::string failing = std::string(40, 'a') + "b\n";
  const std::string text = "aaa\n" + failing + failing + "aaa\n" + failing + "aaa\n";
  auto regex = build_search_regex("(a+)+$", true, false, true);
  ASSERT_TRUE(regex.ok());
  RegexMatcher matcher(regex.value());
  const TextSearch all = search_text(matcher, text, kMaxSearchMatches);
  EXPECT_EQ(all.left_out, (std::vector<std::size_t>{1, 2, 4}));
  EXPECT_EQ(all.match_count, 3U);
  const TextSearch bounded = search_text(matcher, text, kMaxSearchMatches, SearchBounds{2, {}});
  EXPECT_EQ(bounded.left_out, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(bounded.match_count, 1U);  // the search ends at the second line left out
  EXPECT_FALSE(bounded.stopped);
  const TextSearch stopped = search_text(matcher, text, kMaxSearchMatches, SearchBounds{2, [] { return true; }});
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.match_count, 0U);
}

// A long line is sent as a piece from a little before its first match, cut between characters
// (never inside a surrogate pair); its ranges stay in whole-line UTF-16 columns.
TEST(SearchText, ALongLineIsSentCutAroundItsFirstMatch) {
  std::string emoji;
  for (int i = 0; i < 100; ++i) emoji += "\xF0\x9F\x98\x80";
  std::string tail;
  for (int i = 0; i < 2000; ++i) tail += "\xF0\x9F\x98\x80";
  const std::string line = emoji + "zzcat" + tail + "cat";
  const std::string text = "before\n" + line + "\n" + std::string(5000, 'y') + "\n";
  auto regex = build_search_regex("cat", true, false, false);
  ASSERT_TRUE(regex.ok());
  RegexMatcher matcher(regex.value());
  const TextSearch found = search_text(matcher, text, kMaxSearchMatches);
  ASSERT_EQ(found.lines.size(), 3U);
  EXPECT_EQ(found.lines[0].text, "before");
  EXPECT_FALSE(found.lines[0].text_start.has_value());
  const SearchLine& cut = found.lines[1];
  // 256 bytes before the match falls inside an emoji: the piece starts at the emoji.
  EXPECT_EQ(cut.text_start, std::optional<std::uint32_t>(72));
  // The match starts at byte 402, and 402 - 256 = 146 is inside the emoji at 144, so the piece
  // starts there, 36 emoji or 72 columns in. From there 256 bytes of emoji, 5 of zzcat and 958
  // whole emoji (3832 bytes) make 4093.
  EXPECT_EQ(cut.text, line.substr(144, 4093));
  using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // The second cat lies beyond the piece but is still listed: column 205 plus 2000 emoji of two
  // units each is 4205.
  EXPECT_EQ(cut.ranges, (Ranges{{202, 205}, {4205, 4208}}));
  // A long context line is sent from its start.
  EXPECT_EQ(found.lines[2].text, std::string(kShownLineBytes, 'y'));
  // A start of 0 still marks the line as cut, here at its end; "before" is sent whole and has no
  // start at all.
  EXPECT_EQ(found.lines[2].text_start, std::optional<std::uint32_t>(0));
}

}  // namespace
}  // namespace app_lib::ruvo
