// The resources plug-in: `close` releases any handle of the resource table.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

// close {rid}: null, also for an id that is not open.
Reply close_resource(ResourceTable& resources, const Json& arguments);

std::unique_ptr<Plugin> make_resources_plugin(PluginHost& host);

}  // namespace app_lib::shell
