// The process plug-in: `restart` re-executes the application after flushing.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_process_plugin(PluginHost& host);

}  // namespace app_lib::shell
