/*
 * Checks that tuning the script engine sets the environment variables the user left unset and
 * keeps those already set, trying each option against each starting state.
 */
#include "shell/script_engine.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace app_lib::shell {
namespace {

TEST(ScriptEngine, SetsEachOptionUnlessTheUserSetItFirst) {
  const struct {
    const char* name;
    std::optional<std::string> before;
    bool keeps_before;
  } cases[] = {
      {"not set: the shell's value", std::nullopt, false},
      {"set by the user: kept", "1000", true},
      {"set empty by the user: kept", "", true},
  };
  for (const auto& c : cases) {
    for (const auto& option : script_engine_options()) {
      const std::string variable(option.variable);
      // Presence decides, not content: an empty string is still the user's setting and has to
      // survive the call, whereas nullopt removes the variable.
      if (c.before) {
        ::setenv(variable.c_str(), c.before->c_str(), 1);
      } else {
        ::unsetenv(variable.c_str());
      }
      tune_script_engine();
      const char* now = std::getenv(variable.c_str());
      ASSERT_NE(now, nullptr) << c.name;
      EXPECT_EQ(std::string(now), c.keeps_before ? *c.before : std::string(option.value)) << c.name << ": " << variable;
      ::unsetenv(variable.c_str());
    }
  }
}

}  // namespace
}  // namespace app_lib::shell
