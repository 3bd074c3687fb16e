/*
 * Decides where a restored window opens, from the saved rectangle and the monitors the caller
 * passes in.
 */
#include "shell/window_placement.hpp"

#include <algorithm>

namespace app_lib::shell {
namespace {

// The comparisons are strict, so touching edges do not overlap: x 1920 misses a monitor spanning 0
// to 1920.
bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

ScreenPoint placed_on_a_monitor(const ScreenRect& saved, const std::vector<ScreenRect>& monitors,
                                const ScreenRect& fallback) {
  const ScreenRect shown{saved.x, saved.y, std::max(saved.width, 1), std::max(saved.height, 1)};
  if (std::any_of(monitors.begin(), monitors.end(), [&](const ScreenRect& monitor) { return overlap(shown, monitor); }))
    return {saved.x, saved.y};
  // An 800-wide window in a 1920-wide area at x 0 opens at 560.
  return {fallback.x + std::max(0, (fallback.width - saved.width) / 2),
          fallback.y + std::max(0, (fallback.height - saved.height) / 2)};
}

}  // namespace app_lib::shell
