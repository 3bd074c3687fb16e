/*
 * Answers the page's launch-at-login commands by running them directly on one AutostartFile before
 * call() returns. The query replies with a boolean, a completed change with null, and a failure
 * with its error text.
 */
#include "shell/autostart_plugin.hpp"

#include <glib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "shell/autostart_file.hpp"

namespace app_lib::shell {
namespace {

std::string executable_path() {
  std::error_code error;
  // With the error_code overload a failed read gives an empty path instead of an exception. Only
  // enable() then fails, since the other two commands do not use the executable.
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

class AutostartPlugin final : public Plugin {
 public:
  AutostartPlugin() : entry_(std::string(g_get_user_config_dir()) + "/autostart", executable_path()) {}

  void call(const PluginCall& call) override {
    if (call.command == "is_enabled") {
      auto enabled = entry_.is_enabled();
      return call.respond(enabled ? Reply::value(enabled.value()) : Reply::error(enabled.error()));
    }
    if (call.command == "enable" || call.command == "disable") {
      const Status status = call.command == "enable" ? entry_.enable() : entry_.disable();
      return call.respond(status ? Reply::null() : Reply::error(status.error()));
    }
    answer_not_supported(call);
  }

 private:
  const AutostartFile entry_;
};

}  // namespace

std::unique_ptr<Plugin> make_autostart_plugin(PluginHost&) { return std::make_unique<AutostartPlugin>(); }

}  // namespace app_lib::shell
