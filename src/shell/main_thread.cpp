#include "shell/main_thread.hpp"

#include <glib.h>

namespace app_lib::shell {

void run_on_main(std::function<void()> task) {
  if (g_main_context_is_owner(g_main_context_default())) {
    task();
    return;
  }
  // Always queued, never run here: a context that nobody holds (before the loop starts, after it has
  // ended) would otherwise be taken by the calling thread and the task would touch GTK from it.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace app_lib::shell
