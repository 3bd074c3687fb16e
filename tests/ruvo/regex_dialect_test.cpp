// The search dialect: what it refuses, how faults are described, and the match loop.
#include "ruvo/regex_dialect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ruvo/search_regex.hpp"

namespace app_lib::ruvo {
namespace {

struct FaultCase {
  const char* name;
  std::string pattern;
  bool whole_word;
  std::string expected;  // the whole error answer
};

TEST(BuildSearchRegex, DescribesFaultsOnOneLineWithTheCompiledPattern) {
  const std::vector<FaultCase> cases = {
      {"syntax error quotes the pattern and the offset", "(x", false,
       "invalidRegex: missing closing parenthesis at offset 2 of the pattern (x"},
      {"whole word reports a fault of the body alone", "[a", true,
       "invalidRegex: missing terminating ] for character class at offset 2 of the pattern [a"},
      {"line feeds of the pattern are blanked", "a\nb(", false,
       "invalidRegex: missing closing parenthesis at offset 4 of the pattern a b("},
      {"look-ahead names its offset", "ab(?!c)", false,
       "invalidRegex: look-around is not supported at offset 2 of the pattern ab(?!c)"},
      {"negative look-behind", "(?<!a)b", false,
       "invalidRegex: look-around is not supported at offset 0 of the pattern (?<!a)b"},
      {"relative back-reference", "(a)\\g{-1}", false,
       "invalidRegex: back-references are not supported at offset 3 of the pattern (a)\\g{-1}"},
      {"named back-reference of the P form", "(?P<n>a)(?P=n)", false,
       "invalidRegex: back-references are not supported at offset 8 of the pattern (?P<n>a)(?P=n)"},
      {"octal escape with braces", "\\o{101}", false,
       "invalidRegex: octal escapes are not supported at offset 0 of the pattern \\o{101}"},
      {"octal escape inside a class", "[\\101]", false,
       "invalidRegex: octal escapes are not supported at offset 1 of the pattern [\\101]"},
      {"recursion", "a(?R)?", false,
       "invalidRegex: recursion and subroutine calls are not supported at offset 1 of the pattern a(?R)?"},
      {"subroutine call by number", "(a)(?1)", false,
       "invalidRegex: recursion and subroutine calls are not supported at offset 3 of the pattern (a)(?1)"},
      {"conditional group", "(a)?(?(1)b|c)", false,
       "invalidRegex: conditional groups are not supported at offset 4 of the pattern (a)?(?(1)b|c)"},
      {"backtracking verb that could change the options", "(*CRLF)a", false,
       "invalidRegex: backtracking verbs are not supported at offset 0 of the pattern (*CRLF)a"},
      {"whole word answers a quantifier fault of the body", "a{2,1}", true,
       "invalidRegex: numbers out of order in {} quantifier at offset 5 of the pattern a{2,1}"},
      {"match start reset", "a\\Kb", false, "invalidRegex: \\K is not supported at offset 1 of the pattern a\\Kb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto regex = build_search_regex(c.pattern, true, c.whole_word, true);
    ASSERT_FALSE(regex.ok());
    EXPECT_EQ(regex.error(), c.expected);
  }
}

TEST(BuildSearchRegex, NestingLimitIs250) {
  const auto nested = [](int depth) { return std::string(depth, '(') + "a" + std::string(depth, ')'); };
  EXPECT_TRUE(build_search_regex(nested(250), true, false, true).ok());
  auto deep = build_search_regex(nested(251), true, false, true);
  ASSERT_FALSE(deep.ok());
  EXPECT_TRUE(deep.error().starts_with("invalidRegex: parentheses are too deeply nested")) << deep.error();
}

struct LoopCase {
  const char* name;
  std::string pattern;
  std::string haystack;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
};

TEST(ForEachMatch, LeftmostFirstNonOverlappingWithTheEmptyMatchRules) {
  const std::vector<LoopCase> cases = {
      {"empty branch first gives only empty matches", "|b", "ab", {{0, 0}, {1, 1}, {2, 2}}},
      {"empty match right after a match is dropped", "a*", "aab", {{0, 2}, {3, 3}}},
      {"empty matches between every character", "x*", "abc", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"after an empty match the search moves one whole character", "x*", "\xC3\xA9", {{0, 0}, {2, 2}}},
      {"matches never overlap", "aa", "aaaa", {{0, 2}, {2, 4}}},
      {"dollar matches only at the very end", "a$", "a\na", {{2, 3}}},
      {"dot never matches a line feed", "a.b", "a\nb axb", {{4, 7}}},
      {"caret only at the start without multi-line", "^a", "a\na", {{0, 1}}},
      {"inline multi-line flag is honoured", "(?m)^a", "a\na", {{0, 1}, {2, 3}}},
      {"only a line feed ends a line for multi-line", "(?m)a$", "a\ra\n", {{2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto regex = build_search_regex(c.pattern, true, false, true);
    ASSERT_TRUE(regex.ok()) << regex.error();
    RegexMatcher matcher(regex.value());
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const Status status = for_each_match(matcher, c.haystack, [&](MatchSpan s) {
      spans.emplace_back(s.start, s.end);
      return true;
    });
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(spans, c.spans);
  }
}

TEST(ForEachMatch, AMatchLimitEndsTheLoopWithTheEnginesText) {
  auto regex = build_search_regex("(a+)+$", true, false, true);
  ASSERT_TRUE(regex.ok());
  RegexMatcher matcher(regex.value());
  const Status status = for_each_match(matcher, std::string(40, 'a') + "b", [](MatchSpan) { return true; });
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "match limit exceeded");
}

struct ScanCase {
  const char* name;
  std::string pattern;
  std::string text;
};

// The line-scanning expression must find a hit at or before the start of every line match.
TEST(LineScan, NeverMissesAMatchOfALine) {
  const std::vector<ScanCase> cases = {
      {"caret after a line feed", "^b", "a\nb"},
      {"dollar before a carriage return and line feed", "a$", "xa\r\ny"},
      {"dollar at a final carriage return", "a\\r$", "xa\r"},
      {"start of text anchor on a later line", "\\Ab", "a\nb"},
      {"end of text anchor on an earlier line", "a\\z", "a\nb"},
      {"word boundary at a line start", "\\bb", "a\nb"},
      {"non-boundary at a line start", "\\B-", "a\n-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto regex = build_search_regex(c.pattern, true, false, true);
    ASSERT_TRUE(regex.ok()) << regex.error();
    RegexMatcher matcher(regex.value());
    ASSERT_TRUE(matcher.scans_lines());
    std::size_t start = 0;
    EXPECT_EQ(matcher.scan(c.text, 0, start), FindOutcome::found);
  }
}

// Matched line by line these never meet a line end, so neither may the scan over a whole text:
// a repeat that ran on over the following lines made every start cost the rest of the text.
TEST(LineScan, NeverCrossesALineEnd) {
  for (const std::string pattern :
       {"a\\sb", "a\\Wb", "a\\Db", "a[^x]b", "a\\P{L}b", "a[\\s]b", "a[[:space:]]b", "a\\p{Cc}b", "(?s)a.b",
        "a\\x0ab", "a\\x{a}b", "a\\nb", "a\\Rb", "a\\Hb", "a\\vb", "a\\Xb", "a\\cJb", "a[\\W]b", "a[^\\w]b",
        "a[x\\W]b", "(?:a\\s*)+b"}) {
    SCOPED_TRACE(pattern);
    auto regex = build_search_regex(pattern, true, false, true);
    ASSERT_TRUE(regex.ok()) << regex.error();
    RegexMatcher matcher(regex.value());
    ASSERT_TRUE(matcher.scans_lines());
    std::size_t start = 0;
    EXPECT_EQ(matcher.scan("xa\nbx", 0, start), FindOutcome::none);
    EXPECT_EQ(matcher.scan("xa\r\nbx", 0, start), FindOutcome::none);
  }
}

struct LiteralCase {
  const char* pattern;
  const char* required;
};

// The scans look for this text first: it must be in every match.
TEST(TranslatePattern, FindsTheLiteralTextEveryMatchHolds) {
  const std::vector<LiteralCase> cases = {
      {"zephyr", "zephyr"},   {"\\d{4}-\\d{2}-\\d{2}", "-"},
      {"\\w+ing\\b", "ing"},  {"ab*c", "a"},              // the quantified letter may be missing
      {"abc+", "ab"},                                     // or repeated
      {"x{2}yz", "yz"},                                   // a counted quantifier is no text
      {"a{b", "a{b"},                                     // a brace that counts nothing is
      {"\\x41bc", "bc"},                                  // the escape takes its digits
      {"a\\.b\\ c", "a.b c"},                             // escaped punctuation stands for itself
      {"\\Qa.b\\E+c", "a."},  {"(?x) a b # note", "ab"},  // blanks and comments of extended mode are no text
      {"(?<name>x)yz", "yz"},                             // neither is a group name
      {"abc|xyz", ""},                                    // an alternation at the top needs no branch's text
      {"(abcdef)?gh", "gh"},                              // text inside groups is not taken
      {"^ab$", "ab"},         {"[abc]de.fg", "de"},
      {"abc\\E*d", "ab"},                                 // a lone quote end is passed over
      {"abc(?#x)?d", "ab"},                               // and so is a comment
      {"(?x)ab\xE2\x80\xA8*c", "a"},                       // a line separator is a blank of extended mode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto translated = translate_pattern(c.pattern, DialectMode::exact);
    ASSERT_TRUE(std::holds_alternative<TranslatedPattern>(translated));
    EXPECT_EQ(std::get<TranslatedPattern>(translated).required_literal, c.required);
  }
}

// Constructs that never give back what they took could take a line end over a whole text.
TEST(LineScan, IsAbsentForConstructsItCannotWiden) {
  for (const std::string pattern : {"\\Ga", "(?>[^q]*)$", "[^q]*+$", "a?+b", "a{1,3}+b"}) {
    SCOPED_TRACE(pattern);
    auto regex = build_search_regex(pattern, true, false, true);
    ASSERT_TRUE(regex.ok()) << regex.error();
    EXPECT_FALSE(regex.value().scans_lines());
  }
  for (const std::string pattern : {"a+b", "\\++", "a+?b", "[+]+", "(?:a)+"}) {
    SCOPED_TRACE(pattern);
    auto regex = build_search_regex(pattern, true, false, true);
    ASSERT_TRUE(regex.ok()) << regex.error();
    EXPECT_TRUE(regex.value().scans_lines());
  }
}

}  // namespace
}  // namespace app_lib::ruvo
