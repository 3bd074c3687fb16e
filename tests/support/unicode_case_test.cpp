/*
 * Pins down to_lower on UTF-8 text and the groups of code points returned by simple_case_class and
 * simple_case_classes. The first two suites compare strings byte for byte, while the last one
 * first looks up chosen members and then walks all groups to check that both functions agree. The
 * locale test changes process-wide state, so it puts the old locale back at its end.
 */
#include "lib/support/unicode_case.hpp"

#include <clocale>
#include <vector>

#include <gtest/gtest.h>

namespace app_lib::support {
namespace {

struct LowerCase {
  const char* name;
  const char* input;
  const char* expected;
};

// Several rows tell full mapping from a plain one-to-one table: sigma becomes CF 82 at the end of
// a word but CF 83 elsewhere, and U+0130 grows into two code points, i and U+0307. The literal
// split before "e" ends the hex escape, which would otherwise take the e as another digit.
const LowerCase kCases[] = {
    {"ascii", "ReadMe.MD", "readme.md"},
    {"latin_capitals", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xa9"},                        // ÉTÉ → été
    {"final_sigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ → οδος
    {"medial_sigma", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                           // ΣΑ → σα
    {"dotted_capital_i_full_mapping", "\xC4\xB0", "i\xCC\x87"},                         // İ → i̇
    {"cyrillic", "\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},               // ПРИ → при
    {"sharp_s_unchanged", "stra\xC3\x9F" "e", "stra\xC3\x9F" "e"},
    {"deseret_astral", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                        // 𐐀 → 𐐨
    {"digits_and_cjk_unchanged", "\xE6\x96\x87\xE6\x9B\xB8 2", "\xE6\x96\x87\xE6\x9B\xB8 2"},
};

TEST(ToLower, FullUnicodeMapping) {
  for (const auto& c : kCases) EXPECT_EQ(to_lower(c.input), c.expected) << c.name;
}

TEST(ToLower, IgnoresTheProcessLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that previous points
  // to.
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(to_lower("I"), "i");
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");
  std::setlocale(LC_ALL, saved.c_str());
}

struct CaseClass {
  const char* name;
  char32_t member;
  // In ascending code point order, as the comparison is ordered; empty for a character without
  // other cases.
  std::vector<char32_t> expected;
};

TEST(SimpleCaseClass, GroupsWhatSimpleFoldingMakesEqual) {
  const std::vector<CaseClass> cases = {
      {"k with the Kelvin sign", U'k', {U'K', U'k', U'\u212A'}},
      {"the Kelvin sign itself", U'\u212A', {U'K', U'k', U'\u212A'}},
      {"s with the long s", U'S', {U'S', U's', U'\u017F'}},
      {"the micro sign with Greek mu", U'\u00B5', {U'\u00B5', U'\u039C', U'\u03BC'}},
      {"a digraph in three forms", U'\u01C5', {U'\u01C4', U'\u01C5', U'\u01C6'}},
      {"sharp s with its capital, never SS", U'\u00DF', {U'\u00DF', U'\u1E9E'}},
      {"an astral letter", U'\U00010400', {U'\U00010400', U'\U00010428'}},
      {"a CJK character has no other case", U'\u6771', {}},
      {"a digit has no other case", U'7', {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = simple_case_class(c.member);
    EXPECT_EQ(std::vector<char32_t>(found.begin(), found.end()), c.expected);
  }
  std::size_t members = 0;
  for (const auto group : simple_case_classes()) {
    ASSERT_GE(group.size(), 2U);
    members += group.size();
    // Compares addresses, not contents: a lookup by the last member must lead to the same stored
    // group that the walk yields.
    EXPECT_EQ(simple_case_class(group.back()).data(), group.data());
  }
  EXPECT_GT(members, 2500U);  // every cased script, not only Latin
}

}  // namespace
}  // namespace app_lib::support
