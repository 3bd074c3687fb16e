/*
 * Checks the parser that finds shell integration marks in terminal output. Each call to feed()
 * takes one read and returns the events completed by it, while an unfinished sequence is kept for
 * the next call and can be seen through pending(). Most cases are rows of one table, run by a
 * parameterized test with a new parser for each. The last test looks at the reads one by one,
 * which the table cannot do because it joins their events.
 */
#include "shell_integration/parser.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace app_lib::shell_integration {
namespace {

const std::string kEsc = "\x1b";
const std::string kBel = "\x07";
// Ends the sequence with BEL; osc_st() below ends it with ESC and a backslash, and the parser has
// to accept both.
std::string osc(const std::string& payload) { return kEsc + "]" + payload + kBel; }
std::string osc_st(const std::string& payload) { return kEsc + "]" + payload + kEsc + "\\"; }

struct FeedCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits, without
  // blanks.
  const char* name;
  // Each string is one call to feed(), so where the strings are split is part of the case.
  std::vector<std::string> reads;
  std::vector<ShellEvent> events;  // all events of all reads, in order
  // An unfinished sequence is kept from its ESC on, without the text before it: "xx" followed by
  // ESC and "]133;D;1" leaves out only the "xx".
  std::string pending_after;       // pending() after the last read
};

// GoogleTest finds this function by its argument type and prints the name instead of raw control
// characters.
void PrintTo(const FeedCase& c, std::ostream* out) { *out << c.name; }

// An exit code that is no whole int yields a CommandEnd without a value, not a missing event. The
// limit cases count the opening bytes: ESC, "]", "7" and ";" are 4, so 4096 - 4 letters fill it
// exactly, and a leading slash leaves room for 4096 - 5. The smallest int is written as a
// subtraction because 2147483648 does not fit an int. The literal "/a\x1b" is split before "b",
// which would otherwise be read as another hex digit.
const std::vector<FeedCase>& feed_cases() {
  static const std::vector<FeedCase> cases = {
      {"PromptStartWithBel", {osc("133;A")}, {PromptStart{}}, ""},
      {"PromptStartWithStringTerminator", {osc_st("133;A")}, {PromptStart{}}, ""},
      {"PromptStartIgnoresRestAfterLetter", {osc("133;A;cl=m")}, {PromptStart{}}, ""},
      {"CommandLineStart", {osc("133;B")}, {CommandLineStart{}}, ""},
      {"CommandStart", {osc("133;C")}, {CommandStart{}}, ""},
      {"CommandEndZero", {osc("133;D;0")}, {CommandEnd{0}}, ""},
      {"CommandEndWithoutFieldIsNull", {osc("133;D")}, {CommandEnd{std::nullopt}}, ""},
      {"CommandEndNegative", {osc("133;D;-1")}, {CommandEnd{-1}}, ""},
      {"CommandEndPlusSign", {osc("133;D;+7")}, {CommandEnd{7}}, ""},
      {"CommandEndSmallestInt", {osc("133;D;-2147483648")}, {CommandEnd{-2147483647 - 1}}, ""},
      {"CommandEndLargestInt", {osc("133;D;2147483647")}, {CommandEnd{2147483647}}, ""},
      {"CommandEndOutOfRangeIsNull", {osc("133;D;2147483648")}, {CommandEnd{std::nullopt}}, ""},
      {"CommandEndBelowRangeIsNull", {osc("133;D;-2147483649")}, {CommandEnd{std::nullopt}}, ""},
      {"CommandEndWithBlankIsNull", {osc("133;D; 1")}, {CommandEnd{std::nullopt}}, ""},
      {"CommandEndEmptyFieldIsNull", {osc("133;D;")}, {CommandEnd{std::nullopt}}, ""},
      {"CommandEndSignAloneIsNull", {osc("133;D;-")}, {CommandEnd{std::nullopt}}, ""},
      {"CommandEndTakesSecondFieldOnly", {osc("133;D;1;x")}, {CommandEnd{1}}, ""},
      {"CommandEndHugeNumberIsNull", {osc("133;D;99999999999999999999999")}, {CommandEnd{std::nullopt}}, ""},
      {"UnknownLetterYieldsNothing", {osc("133;Z")}, {}, ""},
      {"Code133WithoutRestYieldsNothing", {osc("133")}, {}, ""},
      {"Code133WithEmptyRestYieldsNothing", {osc("133;")}, {}, ""},
      {"UnknownCodeYieldsNothing", {osc("1337;x")}, {}, ""},
      {"FileUrlDropsHostKeepsEscapes", {osc("7;file://host/tmp/a%20b")}, {CurrentDir{"/tmp/a%20b"}}, ""},
      {"FileUrlWithEmptyHost", {osc("7;file:///Users/me")}, {CurrentDir{"/Users/me"}}, ""},
      {"FileUrlHostAndRootOnly", {osc("7;file://host/")}, {CurrentDir{"/"}}, ""},
      {"PlainPathUnchanged", {osc("7;/plain/path")}, {CurrentDir{"/plain/path"}}, ""},
      {"FileUrlWithoutPathYieldsNothing", {osc("7;file://host")}, {}, ""},
      {"Code7WithEmptyRestYieldsNothing", {osc("7;")}, {}, ""},
      {"SequenceSplitAcrossReads", {"text" + kEsc + "]133;", "C" + kBel + "more"}, {CommandStart{}}, ""},
      {"LoneEscAtEndOfRead", {"abc" + kEsc, "]133;B" + kBel}, {CommandLineStart{}}, ""},
      {"EscNotFollowedByBackslashBelongsToPayload",
       {kEsc + "]7;/a" + kEsc + "b" + kBel},
       {CurrentDir{"/a\x1b"
                   "b"}},
       ""},
      {"StringTerminatorSplitAcrossReads", {kEsc + "]133;A" + kEsc, "\\"}, {PromptStart{}}, ""},
      {"TwoSequencesInOneRead", {osc("133;A") + "$ " + osc("133;B")}, {PromptStart{}, CommandLineStart{}}, ""},
      {"TextAroundSequencesIsNotKept", {"before" + osc("133;C") + "after"}, {CommandStart{}}, ""},
      {"UnfinishedSequenceKeptFromItsStart", {"xx" + kEsc + "]133;D;1"}, {}, kEsc + "]133;D;1"},
      {"TrailingEscKept", {"abc" + kEsc}, {}, kEsc},
      {"PlainTextLeavesNothing", {"hello\r\n"}, {}, ""},
      {"UnterminatedSequenceOverLimitLeavesNothing", {kEsc + "]" + std::string(5000, 'x')}, {}, ""},
      {"UnterminatedSequenceOverLimitDropped", {kEsc + "]" + std::string(5000, 'x'), kBel}, {}, ""},
      {"SequenceOfExactlyLimitStaysBuffered",
       {kEsc + "]7;" + std::string(4096 - 4, 'a')},
       {},
       kEsc + "]7;" + std::string(4096 - 4, 'a')},
      {"SequenceOfExactlyLimitCompletesLater",
       {kEsc + "]7;/" + std::string(4096 - 5, 'a'), kBel},
       {CurrentDir{"/" + std::string(4096 - 5, 'a')}},
       ""},
      {"InvalidUtf8PayloadSkippedLaterSequencesFound", {osc("7;/bad\xff") + osc("133;A")}, {PromptStart{}}, ""},
      {"ManyOneByteReads", {"\x1b", "]", "1", "3", "3", ";", "D", ";", "5", "\x07"}, {CommandEnd{5}}, ""},
  };
  return cases;
}

class FeedTest : public testing::TestWithParam<FeedCase> {};

TEST_P(FeedTest, YieldsEventsInOrder) {
  const FeedCase& c = GetParam();
  // One parser takes all the reads of a case, since the split sequences depend on what it kept
  // from the read before.
  ShellIntegration parser;
  std::vector<ShellEvent> events;
  for (const auto& read : c.reads) {
    auto found = parser.feed(read);
    events.insert(events.end(), found.begin(), found.end());
  }
  EXPECT_EQ(events, c.events);
  // Checked as well as the events, because a sequence over the limit and plain text both yield
  // none; this shows that neither stays in memory.
  EXPECT_EQ(parser.pending(), c.pending_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, FeedTest, testing::ValuesIn(feed_cases()),
                         [](const testing::TestParamInfo<FeedCase>& param_info) { return param_info.param.name; });

TEST(FeedTest, EventsOfEachReadComeWithThatRead) {
  ShellIntegration parser;
  // The sequence stops after "133;", so there is no event yet. The parser has to hold this part,
  // and the "C" and BEL of the next read complete it.
  EXPECT_TRUE(parser.feed("out" + kEsc + "]133;").empty());
  const auto second = parser.feed("C" + kBel);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], ShellEvent{CommandStart{}});
}

}  // namespace
}  // namespace app_lib::shell_integration
