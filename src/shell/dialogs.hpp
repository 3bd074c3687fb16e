// The dialog plug-in on GTK: native file choosers that always answer (cancel = null).
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "core/json.hpp"
#include "shell/dialog_rules.hpp"

namespace app_lib::shell {

enum class FileDialogKind { Open, Save };

// Shows the chooser modal to `parent` and answers a path, a list of paths (open with `multiple`) or
// null. Saving asks before overwriting. Main thread.
void run_file_dialog(GtkWindow* parent, FileDialogKind kind, const DialogOptions& options,
                     std::function<void(Json)> answer);

}  // namespace app_lib::shell
