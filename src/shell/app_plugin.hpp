// The app plug-in: name, version, identifier and the web view's version.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_app_plugin(PluginHost& host);

}  // namespace app_lib::shell
