// JSON text written by hand gives the same text as the dump of the same value.
#include "core/json_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/json.hpp"

namespace app_lib {
namespace {

// The buffer starts with a bracket, so this also checks that append_json_string adds to what is
// there. With both brackets the result has the form of a dumped array holding one string.
std::string written(std::string_view text) {
  std::string out = "[";
  append_json_string(out, text);
  out.push_back(']');
  return out;
}

TEST(JsonText, StringsAreWrittenAsTheDumpWritesThem) {
  std::string every_ascii_byte;
  // Counts from 1 because the zero byte has a case of its own below, built with an explicit length
  // of 12 so that the text does not end at the NUL.
  for (int b = 1; b < 0x80; ++b) every_ascii_byte.push_back(static_cast<char>(b));
  const std::string cases[] = {
      "",
      "plain words",
      every_ascii_byte,
      std::string("nul \0 inside", 12),
      "quotes \"and\" back\\slashes at both ends\\",
      "caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80 \xE2\x80\xA8 line separator",
      "\r\n\t\b\f\x1F\x7F",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(written(text), to_json_text(Json::array({text})));
  }
}

TEST(JsonText, NumbersAreWrittenAsTheDumpWritesThem) {
  // The largest value, 18446744073709551615, does not fit a signed 64-bit integer, so a writer
  // that went through one would fail here.
  for (const std::uint64_t number : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{10000},
                                     std::numeric_limits<std::uint64_t>::max()}) {
    std::string out;
    append_json_number(out, number);
    EXPECT_EQ(out, to_json_text(Json(number)));
  }
}

}  // namespace
}  // namespace app_lib
