/*
 * Maps module names to factory functions through one constant table. make_plugin() searches it by
 * name, while built_in_modules() lists the names that are registered without being asked for. Both
 * read the same entries, so a new plug-in needs only its line there.
 */
#include "shell/plugins.hpp"

#include "shell/app_plugin.hpp"
#include "shell/autostart_plugin.hpp"
#include "shell/clipboard_plugin.hpp"
#include "shell/dialog_plugin.hpp"
#include "shell/event_plugin.hpp"
#include "shell/menu_plugin.hpp"
#include "shell/process_plugin.hpp"
#include "shell/resources_plugin.hpp"
#include "shell/store_plugin.hpp"
#include "shell/updater_plugin.hpp"
#include "shell/window_plugin.hpp"
#include "shell/window_state_plugin.hpp"

namespace app_lib::shell {
namespace {

struct PluginEntry {
  std::string_view module;
  // A plain function pointer, so that the table can be constexpr.
  std::unique_ptr<Plugin> (*make)(PluginHost& host);
  bool built_in;  // false: only when the application registers the module
};

// One line per plug-in.
constexpr PluginEntry kPlugins[] = {
    {"event", &make_event_plugin, true},
    {"window", &make_window_plugin, true},
    {"app", &make_app_plugin, true},
    {"resources", &make_resources_plugin, true},
    {"menu", &make_menu_plugin, true},
    {"clipboard-manager", &make_clipboard_plugin, false},
    {"dialog", &make_dialog_plugin, false},
    {"store", &make_store_plugin, false},
    {"updater", &make_updater_plugin, false},
    {"process", &make_process_plugin, false},
    {"window-state", &make_window_state_plugin, false},
    {"autostart", &make_autostart_plugin, false},
};

}  // namespace

// Each call makes a new plug-in. `built_in` is not looked at here: "dialog" is made as readily as
// "event" when asked for.
std::unique_ptr<Plugin> make_plugin(std::string_view module, PluginHost& host) {
  for (const auto& entry : kPlugins) {
    if (entry.module == module) return entry.make(host);
  }
  return nullptr;
}

// In table order; the views point at string literals and stay valid after the return.
std::vector<std::string_view> built_in_modules() {
  std::vector<std::string_view> modules;
  for (const auto& entry : kPlugins) {
    if (entry.built_in) modules.push_back(entry.module);
  }
  return modules;
}

}  // namespace app_lib::shell
