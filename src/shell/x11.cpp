#include "shell/x11.hpp"

#include <gdk/gdkx.h>

namespace app_lib::shell {

bool display_is_x11() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display);
}

}  // namespace app_lib::shell
