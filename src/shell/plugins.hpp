// Every plug-in the shell knows, by module name.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "shell/plugin.hpp"

namespace app_lib::shell {

// The plug-in of `module`, or null for a module the shell does not implement.
std::unique_ptr<Plugin> make_plugin(std::string_view module, PluginHost& host);

// The modules that are there whatever the application registers (event, window, app, resources...).
std::vector<std::string_view> built_in_modules();

}  // namespace app_lib::shell
