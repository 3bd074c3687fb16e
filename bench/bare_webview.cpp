// The benchmark's reference: a bare WebKitGTK window that loads the same embedded user interface
// through a minimal scheme handler, and reports when the page has loaded. It paints the way the app does
// on this machine (on the CPU where no GPU can composite), so that the two are compared like for like.
// `--uri=URI` loads that page instead (e.g. about:blank, the engine's own floor); other arguments are ignored.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <time.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/compositing.hpp"

namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  GBytes* bytes = g_resources_lookup_data(("/local/ruvo/app/ui" + path).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* type = path.ends_with(".js")     ? "text/javascript"
                     : path.ends_with(".css")  ? "text/css"
                     : path.ends_with(".html") ? "text/html"
                                               : "application/octet-stream";
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)), type);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  static bool reported = false;
  if (event != WEBKIT_LOAD_FINISHED || reported) return;
  reported = true;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "ruvo: load finished %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 1;
  std::string uri = "ruvo-app://localhost/";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--uri=")) uri = arg.substr(6);
  }
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "ruvo-app", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "ruvo-app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ruvo-app");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  app_lib::shell::choose_compositing(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  g_unix_signal_add(
      SIGTERM,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  g_object_unref(context);
  return 0;
}
