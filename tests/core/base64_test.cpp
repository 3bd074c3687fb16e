/*
 * Checks base64 encoding and decoding against fixed pairs, then that decoding refuses malformed
 * text.
 */
#include "core/base64.hpp"

#include <gtest/gtest.h>

namespace app_lib::support {
namespace {

TEST(Base64, RoundTripsEveryPaddingLength) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xFF", 2), "AP8="}};
  for (const auto& [plain, encoded] : cases) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(base64_encode(bytes), encoded);
    EXPECT_EQ(base64_decode(encoded), bytes);
  }
  // In turn: missing padding, three padding signs, data after padding, and characters outside the
  // alphabet.
  for (const char* bad : {"Zg", "Z===", "Zg=a", "****"}) EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
}

}  // namespace
}  // namespace app_lib::support
