/*
 * Reads the display type and monitor layout from GDK's default display, converted to the
 * rectangles the placement rule uses.
 */
#include "shell/x11.hpp"

#include <gdk/gdkx.h>

namespace app_lib::shell {
namespace {

ScreenRect rect_of(const GdkRectangle& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

// Also false when there is no default display.
bool display_is_x11() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display);
}

// Without a display the list is empty, so a saved position overlaps nothing and the fallback is
// used.
std::vector<ScreenRect> monitor_geometries() {
  std::vector<ScreenRect> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return monitors;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &geometry);
    monitors.push_back(rect_of(geometry));
  }
  return monitors;
}

// The empty rectangle makes the placement rule centre into the point 0, 0.
ScreenRect primary_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return rect_of(area);
}

}  // namespace app_lib::shell
