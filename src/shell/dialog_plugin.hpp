// The dialog plug-in: the open and save file choosers, or the test double under automation.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_dialog_plugin(PluginHost& host);

}  // namespace app_lib::shell
