// The clipboard plug-in: text written to the CLIPBOARD selection, kept after the process ends.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_clipboard_plugin(PluginHost& host);

}  // namespace app_lib::shell
