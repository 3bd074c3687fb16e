// Channel references as the page writes them.
#include "core/channel.hpp"

#include <gtest/gtest.h>

namespace app_lib {
namespace {

struct ChannelCase {
  const char* text;
  // Empty when the text must be refused.
  std::optional<std::uint32_t> id;
};

TEST(ChannelReference, AcceptsOnlyThePrefixAndADecimalNumber) {
  // Zero and 4294967295, the largest 32-bit value, bound what is accepted; 4294967296 must be
  // refused, not wrapped to 0. Case, spaces, signs and trailing letters each spoil a reference.
  const ChannelCase cases[] = {
      {"__CHANNEL__:0", 0u},  {"__CHANNEL__:7", 7u},          {"__CHANNEL__:4294967295", 4294967295u},
      {"__CHANNEL__:", {}},   {"__CHANNEL__:4294967296", {}}, {"__CHANNEL__:-1", {}},
      {"__CHANNEL__:1a", {}}, {"__channel__:1", {}},          {"CHANNEL:1", {}},
      {" __CHANNEL__:1", {}}, {"__CHANNEL__: 1", {}},         {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_channel_reference(c.text), c.id) << c.text;
}

}  // namespace
}  // namespace app_lib
