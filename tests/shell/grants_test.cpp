/*
 * Pins the main window's permission table: its exact size, and the answer is_allowed gives for
 * chosen pairs of command key and window. The table comes from main_window_grants, and each test
 * builds its own.
 */
#include "config/grants.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace app_config {
namespace {

TEST(Grants, MainWindowHoldsExactly123DistinctKeys) {
  const auto table = main_window_grants();
  std::set<std::string> keys;
  for (const auto& grant : table.allowed) {
    keys.insert(grant.key);
    EXPECT_EQ(grant.window, "main") << grant.key;
  }
  // The set drops duplicates while the list keeps them, so equal counts prove that no key is
  // listed twice. A grant added or removed on purpose has to change both numbers.
  EXPECT_EQ(keys.size(), 123u);
  EXPECT_EQ(table.allowed.size(), 123u);
}

// A lookup needs the exact key and the exact window. For example, "plugin:store|set" is allowed
// for "main" but refused for "other", and both "plugin:Store|set" and the shortened
// "plugin:store|se" are refused. The other refused rows guard commands that sit beside granted
// ones, such as exit beside restart and read_text beside write_text.
TEST(Grants, Checks) {
  const auto table = main_window_grants();
  const struct {
    const char* name;
    const char* key;
    const char* window;
    bool allowed;
  } cases[] = {
      {"restart is granted", "plugin:process|restart", "main", true},
      {"exit is not", "plugin:process|exit", "main", false},
      {"writing the clipboard", "plugin:clipboard-manager|write_text", "main", true},
      {"reading the clipboard", "plugin:clipboard-manager|read_text", "main", false},
      {"destroying the window", "plugin:window|destroy", "main", true},
      {"closing the window", "plugin:window|close", "main", true},
      {"toggling maximize", "plugin:window|internal_toggle_maximize", "main", true},
      {"setting the title", "plugin:window|set_title", "main", false},
      {"setting the size", "plugin:window|set_size", "main", false},
      {"setting the position", "plugin:window|set_position", "main", false},
      {"hiding", "plugin:window|hide", "main", false},
      {"store set for main", "plugin:store|set", "main", true},
      {"store set for another window", "plugin:store|set", "other", false},
      {"logging plug-in", "plugin:log|log", "main", false},
      {"every store command", "plugin:store|get_store", "main", true},
      {"dialog message", "plugin:dialog|message", "main", true},
      {"dialog ask maps to message only", "plugin:dialog|ask", "main", false},
      {"menu for the app", "plugin:menu|set_as_app_menu", "main", true},
      {"resources close", "plugin:resources|close", "main", true},
      {"event listen", "plugin:event|listen", "main", true},
      {"launch at login", "plugin:autostart|enable", "main", true},
      {"updater install", "plugin:updater|download_and_install", "main", true},
      {"window-state save", "plugin:window-state|save_window_state", "main", true},
      {"case matters", "plugin:Store|set", "main", false},
      {"prefix of a key", "plugin:store|se", "main", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed(table, c.key, c.window), c.allowed) << c.name;
}

}  // namespace
}  // namespace app_config
