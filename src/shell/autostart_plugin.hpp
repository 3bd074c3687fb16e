// The launch-at-login plug-in: `is_enabled`, `enable` and `disable`, none with arguments, over the XDG
// autostart entry of the executable that is running.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

// Takes the executable's absolute path when it is made (at start-up, before an update could replace
// the file behind /proc/self/exe) and keeps the entry in $XDG_CONFIG_HOME/autostart.
std::unique_ptr<Plugin> make_autostart_plugin(PluginHost& host);

}  // namespace app_lib::shell
