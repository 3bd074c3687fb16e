/*
 * Maps the page's window-state commands to the host, which does the saving and restoring; the
 * plug-in holds no state itself.
 */
#include "shell/window_state_plugin.hpp"

#include "shell/window_state.hpp"

namespace app_lib::shell {
namespace {

class WindowStatePlugin final : public Plugin {
 public:
  explicit WindowStatePlugin(PluginHost& host) : host_(host) {}

  void call(const PluginCall& call) override {
    if (call.command == "filename") return call.respond(Reply::value(kWindowStateFileName));
    if (call.command == "save_window_state") {
      host_.save_window_state();
      return call.respond(Reply::null());
    }
    // Without a main window a restore request falls through to the not-supported answer, whereas a
    // save is passed on regardless.
    if (call.command == "restore_state" && host_.main_window()) {
      host_.restore_window_state();
      return call.respond(Reply::null());
    }
    answer_not_supported(call);
  }

 private:
  PluginHost& host_;
};

}  // namespace

std::unique_ptr<Plugin> make_window_state_plugin(PluginHost& host) { return std::make_unique<WindowStatePlugin>(host); }

}  // namespace app_lib::shell
