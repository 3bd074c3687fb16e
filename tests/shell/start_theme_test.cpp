/*
 * Checks how the shell learns whether to start dark, from the settings file on disk or from the
 * values of a store in memory. Both look at `theme` inside the `ruvo-settings` record. The file
 * check answers false for what it cannot use, while the store check can also give no answer.
 */
#include "shell/start_theme.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace app_lib::shell {
namespace {

using testing::TempFolder;

TEST(StartTheme, FollowsTheStoredSettingsRecord) {
  const struct {
    const char* name;
    const char* text;  // nullptr: no settings file yet
    bool dark;
  } cases[] = {
      {"no settings file", nullptr, false},
      {"a broken file", "{\"ruvo-settings\": {\"theme\": \"dark\"", false},
      {"no settings record", R"({"other":{"theme":"dark"}})", false},
      {"a record that is no object", R"({"ruvo-settings":"dark"})", false},
      {"a record without a theme", R"({"ruvo-settings":{"language":"ja"}})", false},
      {"the light theme", R"({"ruvo-settings":{"theme":"light"}})", false},
      {"a theme of another type", R"({"ruvo-settings":{"theme":true}})", false},
      {"the dark theme", R"({"ruvo-settings":{"language":"en","theme":"dark"}})", true},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    // Without text the folder stays empty, so the check meets a missing file and not an empty one.
    if (c.text) folder.write(kSettingsStoreName, c.text);
    EXPECT_EQ(stored_theme_is_dark_in(folder.path()), c.dark) << c.name;
  }
}

TEST(StartTheme, FollowsOnlyTheSettingsStore) {
  const Json dark = Json::parse(R"({"ruvo-settings":{"theme":"dark"}})");
  const Json light = Json::parse(R"({"ruvo-settings":{"theme":"light"}})");
  const struct {
    const char* name;
    const char* store;
    const Json& values;
    // No value is not the same as false: a dark record in session.json must not count as light
    // either.
    std::optional<bool> dark;
  } cases[] = {
      {"the settings store, dark", kSettingsStoreName, dark, true},
      {"the settings store, light", kSettingsStoreName, light, false},
      {"another store holding the same record", "session.json", dark, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(theme_is_dark_in_store(c.store, c.values), c.dark) << c.name;
}

}  // namespace
}  // namespace app_lib::shell
