// The window-state plug-in: saving and restoring the main window's state on request.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_window_state_plugin(PluginHost& host);

}  // namespace app_lib::shell
