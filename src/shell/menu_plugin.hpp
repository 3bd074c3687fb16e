// The menu plug-in: the page describes items, submenus and menus (`new`), installs a menu as the
// application menu (`set_as_app_menu`, a GtkMenuBar at the top of the main window) and changes items'
// enabled state (`set_enabled`). Chosen items report to the channel of the page that created them.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_menu_plugin(PluginHost& host);

}  // namespace app_lib::shell
