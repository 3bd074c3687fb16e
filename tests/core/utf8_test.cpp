/*
 * Checks the lossy decoder, the UTF-8 validity check and the UTF-16 length count. The decoder is
 * first held to a table of known results. The validity check is then compared with it over many
 * placements and byte runs, on the rule that text is valid exactly when decoding leaves it
 * unchanged.
 */
#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace app_lib::support {
namespace {

constexpr const char* kR = "\xEF\xBF\xBD";  // U+FFFD

struct DecodeCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Gives the expected text for a number of replaced subparts, one U+FFFD for each.
std::string r(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += kR;
  return out;
}

// GoogleTest calls this to show a parameter, so a failure names the case and does not print its
// raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

// A subpart is the longest start of a sequence that could still become valid. E2 82 before "a" is
// one, so it gives one replacement; in E0 80 AF the 80 may not follow E0, so each of the three
// bytes is replaced alone. Some literals are split because a hex escape would take a following
// letter such as b as another digit.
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
  // Unchanged by the decoder means valid, so the table needs no separate column for validity.
  EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lossy, Decode, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return info.param.name; });

// The check runs on blocks of 32 bytes: every case is tried at each place before, across and
// after a block end, after text of each sequence length, and must agree with the lossy decoder.
struct Placement {
  const char* name;
  std::string filler;  // well-formed, repeated before the case
};

const Placement kPlacements[] = {
    {"after_ascii", "a"},
    {"after_two_byte", "\xC3\xA9"},
    {"after_three_byte", "\xE6\x9D\xB1"},
    {"after_four_byte", "\xF0\x9F\x98\x80"},
};

TEST(Utf8Check, AgreesWithTheDecoderAtEveryPlaceInABlock) {
  for (const Placement& placement : kPlacements) {
    for (const DecodeCase& c : kDecodeCases) {
      SCOPED_TRACE(std::string(placement.name) + " " + c.name);
      const bool valid = c.input == c.expected;
      std::string prefix;
      // Prefixes up to 71 bytes carry the case past the block ends at 32 and 64. Multi-byte
      // fillers move it in steps of their own length, so the prefix stays well formed.
      while (prefix.size() < 72) {
        // The case ends the text, has one byte after it, or has 36, which is more than a whole
        // block.
        for (const std::string suffix : {"", "z", "0123456789abcdefghijklmnopqrstuvwxyz"}) {
          const std::string text = prefix + c.input + suffix;
          ASSERT_EQ(is_valid_utf8(text), valid) << "after " << prefix.size() << " bytes, " << suffix.size() << " after";
        }
        prefix += placement.filler;
      }
    }
  }
}

// Byte values at the edges of the ranges that decide a sequence.
const unsigned char kEdgeBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                    0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF,
                                    0xF0, 0xF4, 0xF5, 0xFF};

struct ByteRunCase {
  const char* name;
  int length;  // the first byte takes every value, the rest every edge value
};

const ByteRunCase kByteRuns[] = {
    {"every_first_byte_alone", 1},
    {"every_first_byte_then_one_edge_byte", 2},
    {"every_first_byte_then_two_edge_bytes", 3},
    {"every_first_byte_then_three_edge_bytes", 4},
};

TEST(Utf8Check, AgreesWithTheDecoderForRunsOfEdgeBytes) {
  for (const ByteRunCase& c : kByteRuns) {
    SCOPED_TRACE(c.name);
    const std::size_t edges = std::size(kEdgeBytes);
    std::size_t combinations = 1;
    // Counts the choices for the bytes after the first: with 20 edge values a run of four has 20 *
    // 20 * 20 = 8000, tried for each of the 256 first bytes.
    for (int i = 1; i < c.length; ++i) combinations *= edges;
    for (int first = 0; first < 256; ++first) {
      for (std::size_t n = 0; n < combinations; ++n) {
        std::string run(1, static_cast<char>(first));
        // Reads n as a number in base 20, one digit for each further byte. For length 3 and n = 45
        // the digits are 5 and 2, which pick 0x90 and 0x7F.
        for (std::size_t rest = n, i = 1; i < static_cast<std::size_t>(c.length); ++i, rest /= edges) {
          run += static_cast<char>(kEdgeBytes[rest % edges]);
        }
        // Once inside one block and once across the end of the first.
        for (const std::size_t offset : {std::size_t{0}, std::size_t{30}}) {
          // At offset 30 a run of four covers bytes 30 to 33 and so crosses the block end at 32.
          // The trailing letters make a sequence left open by the run break on ASCII, not on the
          // end of the text.
          const std::string text = std::string(offset, 'x') + run + std::string(5, 'y');
          ASSERT_EQ(is_valid_utf8(text), decode_lossy(text) == text) << "first byte " << first << " at " << offset;
        }
      }
    }
  }
}

TEST(Utf16Length, CountsSurrogatePairsAsTwo) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("\xC3\xA9"), 1u);
  EXPECT_EQ(utf16_length("\xE2\x82\xAC"), 1u);
  // U+1F600 lies above U+FFFF and needs two units, while the three bytes of U+20AC above make only
  // one.
  EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);
}

}  // namespace
}  // namespace app_lib::support
