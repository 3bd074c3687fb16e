/*
 * Shows a native GTK file chooser and later passes the choice to a callback. run_file_dialog()
 * sets the chooser up, shows it and returns without waiting. What the answer needs travels in a
 * heap record through the "response" signal to on_response(), which builds the JSON and releases
 * both record and chooser.
 */
#include "shell/dialogs.hpp"

#include <filesystem>
#include <memory>

#include "shell/gobject.hpp"

namespace app_lib::shell {
namespace {

// Lives from run_file_dialog() to on_response(). It owns the one reference to the chooser, and
// keeps multiple because the shape of the answer depends on it.
struct PendingDialog {
  GtkFileChooserNative* chooser;
  bool multiple;
  std::function<void(Json)> answer;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes the record over, so it is freed on return; the handler must run only once for each
  // dialog.
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  Json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (pending->multiple) {
      // One chosen file still gives a list here, ["/a"] and not "/a".
      result = Json::array();
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* it = files; it; it = it->next) {
        result.push_back(static_cast<const char*>(it->data));
        // The caller owns both the strings and the list: each string is freed once the JSON has
        // its copy, the nodes after the loop.
        g_free(it->data);
      }
      g_slist_free(files);
    } else {
      GCharPtr name(gtk_file_chooser_get_filename(chooser));
      if (name) result = name.get();
    }
  }
  // The chosen names are already copied into result, and GObject keeps its own reference to the
  // sender while a signal is being handled.
  g_object_unref(pending->chooser);
  pending->answer(std::move(result));
}

}  // namespace

void run_file_dialog(GtkWindow* parent, FileDialogKind kind, const DialogOptions& options,
                     std::function<void(Json)> answer) {
  const bool save = kind == FileDialogKind::Save;
  // Saving takes precedence, so a save dialog ignores the directory option.
  const GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = options.title ? options.title->c_str() : (save ? "Save" : "Open");
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // The chooser and the record get the same value, so a save answers a single path even if the
  // page asked for multiple.
  const bool multiple = !save && options.multiple;
  gtk_file_chooser_set_select_multiple(as_chooser, multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  if (options.default_path) {
    const std::filesystem::path path(*options.default_path);
    std::error_code error;
    // A failed check, such as for a path that does not exist, counts as not a directory.
    if (std::filesystem::is_directory(path, error)) {
      gtk_file_chooser_set_current_folder(as_chooser, path.c_str());
    } else if (save) {
      // The file to save need not exist yet, so folder and name are set apart: "/home/u/new.md"
      // gives "/home/u" and "new.md".
      if (path.has_parent_path()) gtk_file_chooser_set_current_folder(as_chooser, path.parent_path().c_str());
      gtk_file_chooser_set_current_name(as_chooser, path.filename().c_str());
    } else {
      gtk_file_chooser_set_filename(as_chooser, path.c_str());
    }
  }
  if (!options.directory) {
    for (const auto& filter : options.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const auto& extension : filter.extensions) {
        gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
      }
      gtk_file_chooser_add_filter(as_chooser, gtk_filter);  // takes the floating reference
    }
  }
  auto* pending = new PendingDialog{chooser, multiple, std::move(answer)};
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace app_lib::shell
