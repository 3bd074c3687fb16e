// Lines found where they are needed are the lines the whole text splits into.
#include "ruvo/text_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ruvo/search_text.hpp"

namespace app_lib::ruvo {
namespace {

const std::vector<std::string> kTexts = {
    "",
    "\n",
    "\n\n\n",
    "one",
    "one\n",
    "one\r\n",
    "one\r",
    "\r\n\r\n",
    "one\ntwo\r\nthree\rfour\n\nsix",
    "a\r\r\nb\n\rc",
    std::string(40, 'x') + "\n" + std::string(17, 'y') + "\r\n\n" + std::string(33, 'z'),
};

TEST(TextLines, AreTheLinesOfTheSplitText) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const std::vector<std::string_view> split = split_lines(text);
    TextLines lines(text);
    // One after another, and back again.
    std::vector<TextLine> walked;
    for (auto line = lines.first(); line; line = lines.after(*line)) walked.push_back(*line);
    ASSERT_EQ(walked.size(), split.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
      EXPECT_EQ(walked[i].index, i);
      EXPECT_EQ(lines.of(walked[i]), split[i]);
      EXPECT_EQ(walked[i].next, i + 1 < walked.size() ? walked[i + 1].start : text.size());
      if (i > 0) {
        const TextLine before = lines.before(walked[i]);
        EXPECT_EQ(before.index, i - 1);
        EXPECT_EQ(before.start, walked[i - 1].start);
        EXPECT_EQ(before.end, walked[i - 1].end);
        EXPECT_EQ(before.next, walked[i - 1].next);
      }
    }
    // Each byte belongs to the line whose text or line end it is.
    for (const std::size_t step : {1U, 3U, 7U}) {
      TextLines asked(text);
      for (std::size_t pos = 0; pos < text.size(); pos += step) {
        const std::optional<TextLine> line = asked.at(pos);
        ASSERT_TRUE(line.has_value()) << pos;
        EXPECT_LE(line->start, pos);
        EXPECT_LT(pos, line->next);
        ASSERT_LT(line->index, walked.size());
        EXPECT_EQ(line->start, walked[line->index].start) << pos;
      }
      EXPECT_FALSE(asked.at(text.size()).has_value());
    }
  }
}

TEST(TextLines, CountsNewlinesInEveryLengthAndPlace) {
  // Short texts, and long ones whose counts pass what one byte a lane can hold.
  for (const std::size_t length : {0, 1, 15, 16, 17, 31, 33, 47, 69, 4080, 4081, 4096, 9000}) {
    std::string text(length, 'a');
    for (std::size_t i = 0; i < length; i += 1 + length % 5) text[i] = '\n';
    if (length > 4000) std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length * 8 / 9), '\n');
    EXPECT_EQ(count_newlines(text), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'))) << length;
  }
}

}  // namespace
}  // namespace app_lib::ruvo
