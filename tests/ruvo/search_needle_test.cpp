// The byte search for a query's literal text: which part is looked for, and where it is found.
#include "ruvo/search_needle.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace app_lib::ruvo {
namespace {

struct PartCase {
  const char* name;
  std::string literal;
  bool ignore_case;
  std::optional<std::string> looked_for;
};

TEST(NeedleScan, LooksForWhatCanBeComparedByteByByte) {
  const std::vector<PartCase> cases = {
      {"with case, the whole literal", "Kelvin", false, "Kelvin"},
      {"ignoring case, letters in small letters", "QuiX-1", true, "quix-1"},
      {"ignoring case, k and s left out", "basket", true, "ba"},
      {"ignoring case, a letter with non-ASCII forms left out", "caféteria", true, "teria"},
      {"ignoring case, CJK kept", "東京k", true, "東京"},
      {"too short", "a", false, std::nullopt},
      {"nothing left ignoring case", "ks", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto needle = NeedleScan::make(c.literal, c.ignore_case);
    ASSERT_EQ(needle.has_value(), c.looked_for.has_value());
    if (needle) EXPECT_EQ(needle->bytes(), *c.looked_for);
  }
}

TEST(NeedleScan, FindsTheFirstOccurrenceAtEveryOffset) {
  for (const bool ignore_case : {false, true}) {
    const auto needle = NeedleScan::make("zephyr", ignore_case);
    ASSERT_TRUE(needle.has_value());
    // Every place in and around the blocks searched at once, and the text's very end.
    for (std::size_t at = 0; at + 6 <= 70; ++at) {
      SCOPED_TRACE(at);
      std::string text(70, 'e');
      text.replace(at, 6, ignore_case ? "ZepHyr" : "zephyr");
      EXPECT_EQ(needle->find(text, 0), at);
      EXPECT_EQ(needle->find(text, at), at);
      EXPECT_EQ(needle->find(text, at + 1), std::string::npos);
      text.resize(at + 5);  // cut one byte short
      EXPECT_EQ(needle->find(text, 0), std::string::npos);
    }
  }
}

TEST(NeedleScan, ComparesEveryByteNotOnlyTheRareOnes) {
  const auto needle = NeedleScan::make("quixotic", true);
  ASSERT_TRUE(needle.has_value());
  const std::string text = std::string(40, ' ') + "quixotiq qu@xotic QUIXOTIC";
  EXPECT_EQ(needle->find(text, 0), 58U);
  // Other bytes that equal a letter with its case bit set never match.
  EXPECT_EQ(NeedleScan::make("a[b", true)->find("A{B a[b", 0), 4U);
}

}  // namespace
}  // namespace app_lib::ruvo
