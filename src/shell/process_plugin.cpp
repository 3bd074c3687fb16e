#include "shell/process_plugin.hpp"

namespace app_lib::shell {
namespace {

class ProcessPlugin final : public Plugin {
 public:
  explicit ProcessPlugin(PluginHost& host) : host_(host) {}

  // A restart that works never answers: the process is replaced.
  void call(const PluginCall& call) override {
    if (call.command != "restart") return answer_not_supported(call);
    if (auto status = host_.restart(); !status) call.respond(Reply::error(status.error()));
  }

 private:
  PluginHost& host_;
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin(PluginHost& host) { return std::make_unique<ProcessPlugin>(host); }

}  // namespace app_lib::shell
