// The process plug-in: `restart` re-executes the application after flushing; it answers only when that failed.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_process_plugin(PluginHost& host);

}  // namespace app_lib::shell
