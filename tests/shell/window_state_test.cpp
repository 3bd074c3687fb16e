/*
 * Checks how window states are saved and read back. One file holds the states of several windows
 * under their names, so a write has to keep the entries of the others. Reading takes a set of
 * flags that limits which fields are restored, and gives nothing if the entry has no usable size.
 * The JSON conversion is also checked alone, for its key order and for fields that may be absent.
 */
#include "shell/window_state.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace app_lib::shell {
namespace {

using testing::TempFolder;

TEST(WindowState, RoundTripKeepsOtherWindows) {
  TempFolder folder;
  // The cfg folder does not exist yet; the first write has to create it.
  const auto file = folder.file("cfg/.window-state.json");
  WindowState other;
  other.width = 300;
  other.height = 200;
  ASSERT_TRUE(write_window_state(file, "other", other).ok());
  WindowState main;
  main.width = 900;
  main.height = 640;
  main.x = 10;
  main.y = 20;
  main.maximized = true;
  ASSERT_TRUE(write_window_state(file, "main", main).ok());
  const auto back = read_window_state(file, "main", kMainWindowStateFlags);
  ASSERT_TRUE(back.has_value());
  // Comparing the JSON forms covers all the fields that get written in one check.
  EXPECT_EQ(to_json(*back), to_json(main));
  EXPECT_TRUE(read_window_state(file, "other", kMainWindowStateFlags).has_value());
}

TEST(WindowState, SavedFileContents) {
  const struct {
    const char* name;
    const char* text;
    bool usable;
    // This and the two fields below are not compared in rows that are not usable, as the loop
    // moves on first.
    int width;
    bool maximized;
    // A position counts only as a pair: with x = 5 and no y, x is dropped as well.
    bool has_position;
  } cases[] = {
      {"full state", R"({"main":{"width":800,"height":600,"x":5,"y":6,"maximized":true}})", true, 800, true, true},
      {"no position (Wayland)", R"({"main":{"width":800,"height":600}})", true, 800, false, false},
      {"half a position", R"({"main":{"width":800,"height":600,"x":5}})", true, 800, false, false},
      {"zero size", R"({"main":{"width":0,"height":600}})", false, 0, false, false},
      {"size as text", R"({"main":{"width":"800","height":600}})", false, 0, false, false},
      {"not JSON", "{", false, 0, false, false},
      {"another window only", R"({"other":{"width":800,"height":600}})", false, 0, false, false},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.write("s.json", c.text);
    const auto state = read_window_state(folder.file("s.json"), "main", kMainWindowStateFlags);
    ASSERT_EQ(state.has_value(), c.usable) << c.name;
    if (!state) continue;
    EXPECT_EQ(state->width, c.width) << c.name;
    EXPECT_EQ(state->maximized, c.maximized) << c.name;
    EXPECT_EQ(state->x.has_value(), c.has_position) << c.name;
  }
}

TEST(WindowState, WrittenKeysInOrder) {
  struct Case {
    const char* name;
    WindowState state;
    const char* expected;
  };
  // x and y are 0 here on purpose: a position of 0 is still written, and only an unset one is left
  // out, as the second case shows.
  WindowState maximized;
  maximized.width = 900;
  maximized.height = 640;
  maximized.x = 0;
  maximized.y = 0;
  maximized.prev_x = 40;
  maximized.prev_y = 30;
  maximized.maximized = true;
  WindowState hidden_without_position;
  hidden_without_position.width = 800;
  hidden_without_position.height = 600;
  hidden_without_position.visible = false;
  const Case cases[] = {
      {"maximized on X11: the position before maximize is kept apart", maximized,
       R"({"width":900,"height":640,"x":0,"y":0,"prev_x":40,"prev_y":30,"maximized":true,"visible":true,)"
       R"("decorated":true,"fullscreen":false})"},
      {"hidden, no position (Wayland)", hidden_without_position,
       R"({"width":800,"height":600,"maximized":false,"visible":false,"decorated":true,"fullscreen":false})"},
  };
  for (const Case& c : cases) {
    // Compared as text, since the order of the keys is part of what is checked.
    EXPECT_EQ(to_json(c.state).dump(), c.expected) << c.name;
    const auto back = window_state_from_json(to_json(c.state));
    ASSERT_TRUE(back.has_value()) << c.name;
    // In the second case prev_x is unset and has to come back unset, not as 0.
    EXPECT_EQ(back->prev_x, c.state.prev_x) << c.name;
  }
}

// A field whose flag is not passed keeps its default, whatever the file says: with kStateSize
// alone, the saved `maximized` stays false and `decorated` stays true.
TEST(WindowState, FlagsLimitWhatIsRestored) {
  TempFolder folder;
  folder.write(
      "s.json",
      R"({"main":{"width":800,"height":600,"x":5,"y":6,"maximized":true,"fullscreen":true,"decorated":false}})");
  const auto size_only = read_window_state(folder.file("s.json"), "main", kStateSize);
  ASSERT_TRUE(size_only.has_value());
  EXPECT_EQ(size_only->width, 800);
  EXPECT_FALSE(size_only->x.has_value());
  EXPECT_FALSE(size_only->maximized);
  EXPECT_FALSE(size_only->fullscreen);
  EXPECT_TRUE(size_only->decorated);
  // The main window's flags leave visibility out, so the `visible` of false saved below is
  // ignored. Restoring it would start the application with no window to be seen.
  EXPECT_EQ(kMainWindowStateFlags & kStateVisible, 0u);
  folder.write("hidden.json", R"({"main":{"width":800,"height":600,"visible":false}})");
  const auto hidden = read_window_state(folder.file("hidden.json"), "main", kMainWindowStateFlags);
  ASSERT_TRUE(hidden.has_value());
  EXPECT_TRUE(hidden->visible) << "a window saved hidden is shown again";
}

}  // namespace
}  // namespace app_lib::shell
