/*
 * Turns the page's open and save commands into file dialogs. Options are parsed before anything
 * else, so malformed ones are refused under automation too. After that the reply comes either at
 * once from the scripted answers or later from the chooser's callback.
 */
#include "shell/dialog_plugin.hpp"

#include <optional>

#include "shell/dialog_rules.hpp"
#include "shell/dialogs.hpp"

namespace app_lib::shell {
namespace {

class DialogPlugin final : public Plugin {
 public:
  explicit DialogPlugin(PluginHost& host) : host_(host) {
    if (!host.automation()) return;
    // An unset or empty variable leaves answers_ without a value, and real choosers are then shown
    // even under automation.
    if (const char* answers = g_getenv("RUVO_TEST_DIALOG_ANSWERS"); answers && *answers) answers_.emplace(answers);
  }

  void call(const PluginCall& call) override {
    if (call.command != "open" && call.command != "save") return answer_not_supported(call);
    auto options = read_dialog_options(call.arguments);
    if (!options) return call.respond(Reply::error(options.error()));
    if (answers_) return call.respond(Reply::value(answers_->next()));
    // This returns before the user has chosen, so the lambda holds its own copy of respond and
    // does not refer to call.
    run_file_dialog(host_.main_window(), call.command == "open" ? FileDialogKind::Open : FileDialogKind::Save,
                    with_start_folder(std::move(options).value(), host_.open_folder(), g_get_home_dir()),
                    [respond = call.respond](Json answer) { respond(Reply::value(std::move(answer))); });
  }

 private:
  PluginHost& host_;
  std::optional<DialogAnswers> answers_;  // the test double under automation
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin(PluginHost& host) { return std::make_unique<DialogPlugin>(host); }

}  // namespace app_lib::shell
