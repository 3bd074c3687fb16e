// A command's answer given as JSON text stands for its value and is handed on as it was written.
#include "core/reply.hpp"

#include <gtest/gtest.h>

#include <string>

namespace app_lib {
namespace {

TEST(Reply, AValueGivenAsTextIsThatValue) {
  const std::string text = R"({"b":[1,2],"a":"x"})";
  Reply reply = Reply::json_text(text);
  EXPECT_TRUE(reply.is_value());
  EXPECT_FALSE(reply.is_bytes());
  EXPECT_FALSE(reply.is_error());
  EXPECT_EQ(reply.json()["b"][1], 2);
  EXPECT_EQ(to_json_text(reply.json()), text);  // members keep their order
  EXPECT_EQ(std::move(reply).take_json_text(), text);
}

TEST(Reply, AValueBuiltIsWrittenOutOnce) {
  Json value = Json::object();
  value["z"] = 1;
  value["a"] = "\x01";
  EXPECT_EQ(Reply::value(value).take_json_text(), R"({"z":1,"a":"\u0001"})");
  EXPECT_EQ(Reply::json_text("[1]").take_json(), Json::array({1}));
}

}  // namespace
}  // namespace app_lib
