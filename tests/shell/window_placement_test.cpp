/*
 * Checks that a saved window place is kept while it overlaps a monitor and is otherwise replaced
 * by one in the primary work area.
 */
#include "shell/window_placement.hpp"

#include <gtest/gtest.h>

namespace app_lib::shell {
namespace {

TEST(WindowPlacement, ASavedPlaceOffEveryMonitorIsMovedOntoThePrimaryOne) {
  const std::vector<ScreenRect> two_monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // Centring 1100 x 760 here gives x = (1920 - 1100) / 2 = 410 and y = 32 + (1048 - 760) / 2 =
  // 176. A window of 2500 x 1200 would start outside, so it gets the corner {0, 32}.
  const ScreenRect work_area{0, 32, 1920, 1048};
  const struct {
    const char* name;
    ScreenRect saved;
    ScreenPoint placed;
  } cases[] = {
      {"on the first monitor", {100, 80, 1100, 760}, {100, 80}},
      {"on the second monitor", {2000, 100, 1100, 760}, {2000, 100}},
      {"partly off a monitor's edge", {-500, -20, 1100, 760}, {-500, -20}},
      {"right of every monitor", {3500, 100, 1100, 760}, {410, 176}},
      {"below every monitor", {100, 1500, 1100, 760}, {410, 176}},
      {"on a monitor no longer connected, far to the left", {-2000, 0, 1100, 760}, {410, 176}},
      {"larger than the work area", {5000, 5000, 2500, 1200}, {0, 32}},
  };
  for (const auto& c : cases) EXPECT_EQ(placed_on_a_monitor(c.saved, two_monitors, work_area), c.placed) << c.name;
}

}  // namespace
}  // namespace app_lib::shell
