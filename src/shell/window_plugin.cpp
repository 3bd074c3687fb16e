/*
 * Answers the page's window commands by running them on the main GTK window or reading its state.
 * The host supplies that window anew on each call, so the plug-in keeps no window pointer of its
 * own. Every call passes through answer(), whose single reply call() hands back.
 */
#include "shell/window_plugin.hpp"

namespace app_lib::shell {
namespace {

class WindowPlugin final : public Plugin {
 public:
  explicit WindowPlugin(PluginHost& host) : host_(host) {}

  void call(const PluginCall& call) override { call.respond(answer(call.command, call.key)); }

 private:
  Reply answer(const std::string& command, const std::string& key) {
    // Handled before the window lookup, so a destroy request reaches the host even when there is
    // no main window.
    if (command == "destroy") {
      host_.destroy_window();
      return Reply::null();
    }
    GtkWindow* w = host_.main_window();
    if (!w) return Reply::error("window not found: main");
    GtkWidget* window = GTK_WIDGET(w);
    GdkWindow* gdk = gtk_widget_get_window(window);
    // A window that is not yet realized has no GdkWindow; its flags are then empty, so it reports
    // neither maximized, full screen nor minimized.
    const GdkWindowState flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
    // Closing this way acts like the title bar's close button: a delete-event handler can still
    // keep the window open.
    if (command == "close") {
      gtk_window_close(w);
      return Reply::null();
    }
    if (command == "internal_toggle_maximize") {
      if (flags & GDK_WINDOW_STATE_MAXIMIZED)
        gtk_window_unmaximize(w);
      else
        gtk_window_maximize(w);
      return Reply::null();
    }
    if (command == "is_maximized") return Reply::value((flags & GDK_WINDOW_STATE_MAXIMIZED) != 0);
    if (command == "is_fullscreen") return Reply::value((flags & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    if (command == "is_minimized") return Reply::value((flags & GDK_WINDOW_STATE_ICONIFIED) != 0);
    if (command == "is_visible") return Reply::value(gtk_widget_get_visible(window) == TRUE);
    if (command == "is_focused") return Reply::value(gtk_window_is_active(w) == TRUE);
    if (command == "is_decorated") return Reply::value(gtk_window_get_decorated(w) == TRUE);
    if (command == "is_resizable") return Reply::value(gtk_window_get_resizable(w) == TRUE);
    // GTK returns null for a window without a title, which must not reach the string reply.
    if (command == "title") return Reply::value(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
    if (command == "scale_factor") return Reply::value(gtk_widget_get_scale_factor(window));
    if (command == "inner_size" || command == "outer_size") {
      // GTK measures in logical pixels and the page gets device pixels: 800 × 600 at scale 2 is
      // answered as 1600 × 1200.
      const int scale = gtk_widget_get_scale_factor(window);
      int width = 0;
      int height = 0;
      gtk_window_get_size(w, &width, &height);
      return Reply::value(Json{{"width", width * scale}, {"height", height * scale}});
    }
    return Reply::error(not_supported(key));
  }

  PluginHost& host_;
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin(PluginHost& host) { return std::make_unique<WindowPlugin>(host); }

}  // namespace app_lib::shell
