/*
 * Answers a fixed set of commands about the app from the host's configuration and the WebKit
 * library. Each call is answered before it returns, with a value or, for an unknown command, an
 * error built from the call's key. The plug-in keeps only a reference to the host, which must
 * outlive it.
 */
#include "shell/app_plugin.hpp"

#include <webkit2/webkit2.h>

namespace app_lib::shell {
namespace {

class AppPlugin final : public Plugin {
 public:
  explicit AppPlugin(PluginHost& host) : host_(host) {}

  void call(const PluginCall& call) override { call.respond(answer(call.command, call.key)); }

 private:
  Reply answer(const std::string& command, const std::string& key) const {
    const auto& config = host_.config();
    if (command == "name") return Reply::value(config.product_name);
    if (command == "version") return Reply::value(config.version);
    if (command == "identifier") return Reply::value(config.identifier);
    if (command == "runtime_version") {
      // These functions report the WebKit library loaded at run time, not the headers compiled
      // against.
      return Reply::value(std::to_string(webkit_get_major_version()) + "." +
                          std::to_string(webkit_get_minor_version()) + "." +
                          std::to_string(webkit_get_micro_version()));
    }
    if (command == "supports_multiple_windows") return Reply::value(false);
    return Reply::error(not_supported(key));
  }

  PluginHost& host_;
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin(PluginHost& host) { return std::make_unique<AppPlugin>(host); }

}  // namespace app_lib::shell
