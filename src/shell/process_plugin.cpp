#include "shell/process_plugin.hpp"

namespace app_lib::shell {
namespace {

class ProcessPlugin final : public Plugin {
 public:
  explicit ProcessPlugin(PluginHost& host) : host_(host) {}

  void call(const PluginCall& call) override {
    if (call.command != "restart") return answer_not_supported(call);
    call.respond(Reply::null());
    host_.restart();
  }

 private:
  PluginHost& host_;
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin(PluginHost& host) { return std::make_unique<ProcessPlugin>(host); }

}  // namespace app_lib::shell
