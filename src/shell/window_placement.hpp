// Where a window restored at a saved position opens: the pure rule, with the monitors given.
#pragma once

#include <vector>

namespace app_lib::shell {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// The saved place when the saved rectangle overlaps one of `monitors`; otherwise centred in `fallback`
// (the primary monitor's work area), its top-left corner kept inside it for a window larger than it.
ScreenPoint placed_on_a_monitor(const ScreenRect& saved, const std::vector<ScreenRect>& monitors,
                                const ScreenRect& fallback);

}  // namespace app_lib::shell
