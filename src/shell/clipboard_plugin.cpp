/*
 * Handles a single command, which checks its text argument, hands the text to GTK and replies with
 * null. Other commands are answered as not supported.
 */
#include "shell/clipboard_plugin.hpp"

namespace app_lib::shell {
namespace {

class ClipboardPlugin final : public Plugin {
 public:
  void call(const PluginCall& call) override {
    if (call.command != "write_text") return answer_not_supported(call);
    const auto text = call.arguments.find("text");
    if (text == call.arguments.end() || !text->is_string())
      return call.respond(Reply::error("invalid args `text`: expected a string"));
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    const auto& value = text->get_ref<const std::string&>();
    // The length is in bytes, not characters. GTK makes its own copy, so the reference into the
    // arguments need only last for this call.
    gtk_clipboard_set_text(clipboard, value.c_str(), static_cast<gint>(value.size()));
    // Asks a clipboard manager to take over the text, which otherwise goes away with the process
    // owning the selection.
    gtk_clipboard_store(clipboard);
    call.respond(Reply::null());
  }
};

}  // namespace

std::unique_ptr<Plugin> make_clipboard_plugin(PluginHost&) { return std::make_unique<ClipboardPlugin>(); }

}  // namespace app_lib::shell
