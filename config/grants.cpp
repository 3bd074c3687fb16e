/*
 * Turns a compiled table of modules and their commands into a flat list of command keys, and
 * answers whether a key is on that list for a window. main_window_grants() expands the table,
 * building one key from a module and a command. is_allowed() then searches the result and refuses
 * whatever is not found, so a command left out of the table is denied by default. Both sides have
 * to spell the key alike, since nothing is normalised.
 */
#include "config/grants.hpp"

#include <algorithm>
#include <initializer_list>

namespace app_config {
namespace {

// A permission of a manifest: the commands of one module it allows.
struct Permission {
  // A view, not a copy: the names have to be string literals, which live as long as the program.
  std::string_view module;
  std::initializer_list<std::string_view> commands;
};

// The permissions the main window is given: the default sets of the built-in modules, window close and
// destroy, and the plug-ins' sets (the clipboard only writes text; the process may restart, not exit).
const std::initializer_list<Permission> kMainWindowPermissions = {
    // core: default
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "version", "runtime_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                "scale_factor",       "scene_identifier",   "theme",           "title"}},
    // core:window: allow-close, allow-destroy
    {"window", {"close"}},
    {"window", {"destroy"}},
    {"autostart", {"disable", "enable", "is_enabled"}},
    {"clipboard-manager", {"write_text"}},
    {"dialog", {"message", "open", "save"}},
    {"process", {"restart"}},
    {"store",
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
      "set", "values"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"window-state", {"filename", "restore_state", "save_window_state"}},
};

}  // namespace

// Keeps the table's order and drops repeated keys. A module may stand in several rows, as "window"
// does, and its commands add up.
PermissionTable main_window_grants() {
  PermissionTable table;
  for (const auto& permission : kMainWindowPermissions) {
    for (const auto command : permission.commands) {
      // Module "clipboard-manager" with command "write_text" gives
      // "plugin:clipboard-manager|write_text".
      std::string key = "plugin:";
      key.append(permission.module).append("|").append(command);
      // Guards against a command that two rows of a module both list. The search is linear for
      // each key, which is fine for a list of this size built once.
      const bool present =
          std::any_of(table.allowed.begin(), table.allowed.end(), [&](const Grant& grant) { return grant.key == key; });
      if (!present) table.allowed.push_back(Grant{std::move(key), "main"});
    }
  }
  return table;
}

// Key and label must both match in full, case included; there are no wildcards.
// "plugin:process|restart" from "main" is allowed, "plugin:process|exit" is not, and an empty
// table allows nothing.
bool is_allowed(const PermissionTable& table, std::string_view key, std::string_view window_label) {
  return std::any_of(table.allowed.begin(), table.allowed.end(),
                     [&](const Grant& grant) { return grant.key == key && grant.window == window_label; });
}

}  // namespace app_config
