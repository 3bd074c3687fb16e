/*
 * Splits a call's key into module and command, then hands the call to the plug-in registered under
 * that module.
 */
#include "shell/plugin.hpp"

namespace app_lib::shell {

std::string not_supported(std::string_view key) { return "not supported on this platform: " + std::string(key); }

void answer_not_supported(const PluginCall& call) { call.respond(Reply::error(not_supported(call.key))); }

void PluginTable::add(std::string module, std::unique_ptr<Plugin> plugin) {
  plugins_[std::move(module)] = std::move(plugin);
}

bool PluginTable::has(std::string_view module) const { return plugins_.find(module) != plugins_.end(); }

void PluginTable::route(std::string_view key, const Json& arguments, Respond respond) const {
  constexpr std::string_view kPrefix = "plugin:";
  const std::string_view rest = key.substr(key.starts_with(kPrefix) ? kPrefix.size() : 0);
  const auto bar = rest.find('|');
  const std::string_view module = rest.substr(0, bar);
  // "plugin:store|get" gives module "store" and command "get"; with no bar the whole rest is the
  // module and the command is empty. The call is a local, so a plug-in that answers later must
  // keep its own copy of `respond`.
  PluginCall call{std::string(key), bar == std::string_view::npos ? std::string() : std::string(rest.substr(bar + 1)),
                  arguments.is_object() ? arguments : Json::object(), std::move(respond)};
  const auto it = plugins_.find(module);
  if (it == plugins_.end() || !it->second) return answer_not_supported(call);
  it->second->call(call);
}

void PluginTable::flush_all() const {
  for (const auto& [module, plugin] : plugins_) {
    if (plugin) plugin->flush();
  }
}

}  // namespace app_lib::shell
