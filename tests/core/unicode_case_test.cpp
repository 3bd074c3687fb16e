/*
 * Checks to_lower on UTF-8 text against a table of full Unicode mappings, then again under another
 * process locale, which must not change the result.
 */
#include "core/unicode_case.hpp"

#include <clocale>

#include <gtest/gtest.h>

namespace app_lib::support {
namespace {

struct LowerCase {
  const char* name;
  const char* input;
  const char* expected;
};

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
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(to_lower("I"), "i");
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace app_lib::support
