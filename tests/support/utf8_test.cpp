/*
 * Checks lossy UTF-8 decoding, validation and UTF-16 length. Each decode row runs through
 * decode_lossy and is_valid_utf8 together, so the two must agree on what is well formed.
 */
#include "lib/support/utf8.hpp"

#include <gtest/gtest.h>

namespace app_lib::support {
namespace {

constexpr const char* kR = "\xEF\xBF\xBD";  // U+FFFD

struct DecodeCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Builds the expected text for `count` replacements, three bytes each.
std::string r(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += kR;
  return out;
}

// GoogleTest finds this overload by argument type and prints the row's name in place of its raw
// bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

// The number of replacements is the point of the malformed rows. E2 82 before "a" is a valid start
// cut short, so it gives one; in E0 80 AF the 80 may not follow E0, so each of the three bytes
// gives its own. Literals are split where the next letter is a hex digit, and the NUL row passes
// its length because a plain C string would end at the NUL.
const DecodeCase kDecodeCases[] = {
    {"ascii_unchanged", "plain text\n", "plain text\n"},
    {"multibyte_unchanged", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"bom_kept", "\xEF\xBB\xBFhi", "\xEF\xBB\xBFhi"},
    {"lone_continuation", "a\x80" "b", "a" + r(1) + "b"},
    {"two_continuations_are_two_subparts", "\x80\x80", r(2)},
    {"truncated_three_byte_is_one_subpart", "\xE2\x82" "a", r(1) + "a"},
    {"truncated_four_byte_is_one_subpart", "\xF0\x9F\x98", r(1)},
    {"truncated_at_end", "ok\xE2", "ok" + r(1)},
    {"overlong_two_byte", "\xC0\xAF", r(2)},
    {"overlong_three_byte", "\xE0\x80\xAF", r(3)},
    {"surrogate", "\xED\xA0\x80", r(3)},
    {"above_max_code_point", "\xF4\x90\x80\x80", r(4)},
    {"invalid_lead_bytes", "\xF5\xFF\xFE", r(3)},
    {"good_lead_then_bad_second", "\xE2\x28\xA1", r(1) + "(" + r(1)},
    {"invalid_after_long_ascii_run", "0123456789abcdefghi\x80" "jklmnopqrstuvwxyz", "0123456789abcdefghi" + r(1) + "jklmnopqrstuvwxyz"},
    {"multibyte_between_long_ascii_runs", "abcdefghijk\xC3\xA9lmnopqrstuvw", "abcdefghijk\xC3\xA9lmnopqrstuvw"},
    {"embedded_nul_kept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ReplacesEachMaximalSubpart) {
  const auto& c = GetParam();
  EXPECT_EQ(decode_lossy(c.input), c.expected);
  EXPECT_TRUE(is_valid_utf8(decode_lossy(c.input)));
  // Input is valid exactly when decoding leaves it unchanged.
  EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lossy, Decode, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return info.param.name; });

TEST(Utf16Length, CountsSurrogatePairsAsTwo) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("\xC3\xA9"), 1u);
  EXPECT_EQ(utf16_length("\xE2\x82\xAC"), 1u);
  // U+1F600 lies above U+FFFF and so needs two UTF-16 units, although it is one code point in four
  // bytes.
  EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);
}

}  // namespace
}  // namespace app_lib::support
