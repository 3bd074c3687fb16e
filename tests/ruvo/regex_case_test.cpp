// Whether ignoring case can change what a pattern matches, and that the engine folds as we decide.
#include "ruvo/regex_case.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "lib/support/unicode_case.hpp"
#include "ruvo/search_regex.hpp"

namespace app_lib::ruvo {
namespace {

struct BlindCase {
  const char* pattern;
  bool changes_nothing;
};

TEST(IgnoringCase, ChangesNothingOnlyWithoutCharactersThatHaveAnotherCase) {
  const std::vector<BlindCase> cases = {
      {"東京タワー", true},
      {"\\d{4}-\\d{2}-\\d{2}", true},
      {"[0-9]+\\.\\s", true},
      {".\\w+\\W\\b", true},  // every case form of a letter is a letter
      {"\\p{Han}+|[[:digit:]]", true},
      {"[^\\d]", true},  // the complement of a set without case keeps each case class whole
      {"\\x{6771}\\x31", true},
      {"(?<word>\\d)(?'other'1)(?P<third>2)", true},  // group names are not text to match
      {"\\Q1.2\\E", true},
      {"(?i)1", true},
      {"a", false},
      {"µ", false},
      {"ǅ", false},
      {"\\Qa\\E", false},
      {"[a-z]", false},  // holds k but not the Kelvin sign
      {"[A-Z]", false},  // holds S but not the long s
      {"[^k]", false},
      {"\\x{212A}", false},
      {"\\x41", false},
      {"\\pL", false},
      {"\\p{Lu}", false},  // holds A but not a
      {"[[:alpha:]]", false},
      {"\\N{U+0061}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto translated = translate_pattern(c.pattern, DialectMode::exact);
    ASSERT_TRUE(std::holds_alternative<TranslatedPattern>(translated));
    EXPECT_EQ(ignoring_case_changes_nothing(std::get<TranslatedPattern>(translated)), c.changes_nothing);
  }
}

struct CompileCase {
  const char* query;
  bool is_regex;
  bool whole_word;
  bool ignores_case;
};

TEST(BuildSearchRegex, IgnoresCaseOnlyWhereThatCanChangeTheMatches) {
  const std::vector<CompileCase> cases = {
      {"東京タワー", false, false, false},
      {"2024-05", false, true, false},  // the word boundaries' class keeps every case form together
      {"\\d{4}-\\d{2}-\\d{2}", true, false, false},
      {"quixotic", false, false, true},
      {"\\w+ing\\b", true, false, true},
      {"[0-9a-f]+", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto regex = build_search_regex(c.query, false, c.whole_word, c.is_regex);
    ASSERT_TRUE(regex.ok()) << regex.error();
    EXPECT_EQ(regex.value().ignores_case(), c.ignores_case);
    EXPECT_TRUE(regex.value().scans_lines());
  }
}

TEST(IgnoringCase, AsciiLettersFoldWithinAsciiButKAndS) {
  for (char c = 'a'; c <= 'z'; ++c) {
    SCOPED_TRACE(c);
    const bool expected = c != 'k' && c != 's';
    EXPECT_EQ(folds_within_ascii(c), expected);
    EXPECT_EQ(folds_within_ascii(static_cast<char>(c - 32)), expected);
  }
  EXPECT_TRUE(folds_within_ascii('-'));
}

std::string utf8(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c < 0x800) return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  if (c < 0x10000) {
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  }
  return {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

// The decision above relies on the engine ignoring case by the same classes: each member of a
// class matches every other member, and a character of no class matches no character of one.
TEST(IgnoringCase, TheEngineFoldsByTheSameClasses) {
  std::string cased;
  for (const auto group : support::simple_case_classes()) {
    for (const char32_t c : group) cased += utf8(c);
  }
  const auto matches = [](const std::string& pattern, const std::string& subject) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr);
    EXPECT_NE(code, nullptr) << pattern;
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    std::size_t count = 0;
    for (std::size_t from = 0; from < subject.size();) {
      if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0, data, nullptr) < 0)
        break;
      ++count;
      from = pcre2_get_ovector_pointer(data)[1];
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return count;
  };
  for (const auto group : support::simple_case_classes()) {
    std::string alone;
    for (const char32_t c : group) alone += utf8(c);
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\x{%X}", static_cast<unsigned>(group.front()));
    ASSERT_EQ(matches(hex, alone), group.size()) << hex;
  }
  // Characters outside every class, taken as one class ignoring case, match nothing that has a case form.
  std::string outside = "[";
  char32_t from = 0;
  std::vector<char32_t> members;
  for (const auto group : support::simple_case_classes()) members.insert(members.end(), group.begin(), group.end());
  std::sort(members.begin(), members.end());
  char range[40];
  for (const char32_t m : members) {
    if (m > from) {
      std::snprintf(range, sizeof range, "\\x{%X}-\\x{%X}", static_cast<unsigned>(from), static_cast<unsigned>(m - 1));
      outside += range;
    }
    from = m + 1;
  }
  std::snprintf(range, sizeof range, "\\x{%X}-\\x{10FFFF}]", static_cast<unsigned>(from));
  outside += range;
  EXPECT_EQ(matches(outside, cased), 0U);
}

}  // namespace
}  // namespace app_lib::ruvo
