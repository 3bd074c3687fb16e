// Whether the display is X11, where a window's position can be read and restored (Wayland gives none),
// and the monitors a restored position is checked against.
#pragma once

#include <vector>

#include "shell/window_placement.hpp"

namespace app_lib::shell {

bool display_is_x11();

// The geometry of every monitor of the default display, in the screen's coordinates.
std::vector<ScreenRect> monitor_geometries();

// The work area of the primary monitor (the first when none is primary); empty without a monitor.
ScreenRect primary_work_area();

}  // namespace app_lib::shell
