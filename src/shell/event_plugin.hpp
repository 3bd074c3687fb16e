// The event plug-in: the page listens to events and emits them to its own listeners.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_event_plugin(PluginHost& host);

}  // namespace app_lib::shell
