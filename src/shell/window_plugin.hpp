// The window plug-in: the main window's close, destroy, maximize and what the page asks about it.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_window_plugin(PluginHost& host);

}  // namespace app_lib::shell
