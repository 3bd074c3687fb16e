/*
 * Answers `close` at once, within the call, by closing the id in the host's shared table; other
 * commands are not supported.
 */
#include "shell/resources_plugin.hpp"

namespace app_lib::shell {
namespace {

class ResourcesPlugin final : public Plugin {
 public:
  explicit ResourcesPlugin(PluginHost& host) : host_(host) {}

  void call(const PluginCall& call) override {
    if (call.command != "close") return answer_not_supported(call);
    call.respond(close_resource(host_.resources(), call.arguments));
  }

 private:
  // Held by reference: the host must outlive the plug-in.
  PluginHost& host_;
};

}  // namespace

Reply close_resource(ResourceTable& resources, const Json& arguments) {
  auto rid = read_rid(arguments);
  if (!rid) return Reply::error(rid.error());
  // The result is ignored, so closing an id twice answers null both times.
  resources.close(rid.value());
  return Reply::null();
}

std::unique_ptr<Plugin> make_resources_plugin(PluginHost& host) { return std::make_unique<ResourcesPlugin>(host); }

}  // namespace app_lib::shell
