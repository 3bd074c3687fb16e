/*
 * Feeds a fresh Utf8Carry one read at a time and compares the text given back per read, then what
 * finish() gives at the end. A character cut by a read boundary comes out whole with the read that
 * completes it; bytes that cannot start or continue a character become U+FFFD at once.
 */
#include "pty/utf8_carry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_lib::pty {
namespace {

struct CarryCase {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::string> texts;  // one per read
  std::string at_end;
};

// Some literals are split after \x80 or \xbd because a following a would count as another hex
// digit of the escape.
const std::vector<CarryCase> kCases = {
    {"AsciiPassesThrough", {"abc", "def"}, {"abc", "def"}, ""},
    {"TwoByteCharacterSplit", {"a\xc3", "\xa9z"}, {"a", "\xc3\xa9z"}, ""},
    {"ThreeByteCharacterSplitTwice", {"\xe2", "\x82", "\xac"}, {"", "", "\xe2\x82\xac"}, ""},
    {"FourByteCharacterSplit", {"\xf0\x9f", "\x98\x80"}, {"", "\xf0\x9f\x98\x80"}, ""},
    {"UnfinishedAtEndBecomesOneReplacement", {"x\xe2\x82"}, {"x"}, "\xef\xbf\xbd"},
    {"InvalidSecondByteIsNotCarried", {"\xe0\x80"}, {"\xef\xbf\xbd\xef\xbf\xbd"}, ""},
    {"SurrogateStartIsNotCarried", {"\xed\xa0"}, {"\xef\xbf\xbd\xef\xbf\xbd"}, ""},
    {"StrayContinuationReplaced",
     {"\x80"
      "a"},
     {"\xef\xbf\xbd"
      "a"},
     ""},
    {"InvalidLeadReplaced", {"\xff"}, {"\xef\xbf\xbd"}, ""},
    {"CompleteCharacterAtEndNotCarried", {"\xc3\xa9"}, {"\xc3\xa9"}, ""},
    {"CarriedThenBrokenByAscii",
     {"\xc3", "a"},
     {"",
      "\xef\xbf\xbd"
      "a"},
     ""},
};

TEST(Utf8CarryTest, JoinsCharactersAcrossReads) {
  for (const auto& c : kCases) {
    Utf8Carry carry;
    std::vector<std::string> texts;
    for (const auto& read : c.reads) texts.push_back(carry.decode(read));
    EXPECT_EQ(texts, c.texts) << c.name;
    EXPECT_EQ(carry.finish(), c.at_end) << c.name;
  }
}

}  // namespace
}  // namespace app_lib::pty
