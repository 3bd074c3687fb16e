/*
 * Tests version parsing and comparison separately. Parsing is checked against a table of accepted
 * and refused texts; comparison is checked on parsed values, in both directions for differing
 * versions, and for equality where only build metadata differs.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace app_lib::updater {
namespace {

TEST(Version, ParsesOnlyStrictSemanticVersions) {
  // Leading zeros are refused in numbers, also in a numeric pre-release part ("01"), while a lone
  // "0" is fine. The 20-digit major number exceeds the largest unsigned 64-bit value, so it must
  // be refused rather than wrap around.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"0.4.0", true},          {"10.20.30", true},       {"1.0.0-alpha.1", true},   {"1.0.0-0.3.7", true},
      {"1.0.0+build.5", true},  {"1.0.0-rc.1+sha.5", true}, {"1.0.0-x-y-z.--", true}, {"1.0", false},
      {"1.0.0.0", false},       {"01.0.0", false},        {"1.0.0-01", false},       {"1.0.0-", false},
      {"1.0.0-a..b", false},    {"1.0.0+", false},        {"v1.0.0", false},         {"1.0.0-é", false},
      {"", false},              {"1.-1.0", false},        {"99999999999999999999.0.0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version(c.text).has_value(), c.valid) << c.text;
}

// String order would put 0.10.0 before 0.9.0 and beta.11 before beta.2; numeric parts must compare
// as numbers.
TEST(Version, PrecedenceFollowsSemanticVersioningNotStringOrder) {
  // Each entry precedes the next one.
  const char* ordered[] = {"0.4.0",          "0.9.0",      "0.10.0",        "1.0.0-alpha",  "1.0.0-alpha.1",
                           "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                           "1.0.0",          "1.0.1",      "1.10.0",        "2.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    const auto a = parse_version(ordered[i]);
    const auto b = parse_version(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare_versions(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_versions(*b, *a), 0) << ordered[i + 1] << " > " << ordered[i];
  }
}

TEST(Version, BuildMetadataTakesNoPartInPrecedence) {
  EXPECT_EQ(compare_versions(*parse_version("1.2.3+a"), *parse_version("1.2.3+b")), 0);
  EXPECT_EQ(compare_versions(*parse_version("1.2.3-rc.1+x"), *parse_version("1.2.3-rc.1")), 0);
}

}  // namespace
}  // namespace app_lib::updater
