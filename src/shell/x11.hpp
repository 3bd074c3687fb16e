// Whether the display is X11, where a window's position can be read and restored (Wayland gives none).
#pragma once

namespace app_lib::shell {

bool display_is_x11();

}  // namespace app_lib::shell
