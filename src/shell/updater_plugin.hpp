// The updater plug-in: `check` reads the release feed, `download_and_install` downloads, verifies and
// installs the update a check found, reporting progress over the call's channel. The work runs on a
// thread of the plug-in's own and answers through the main loop; found updates are handles of the
// shell's resource table.
#pragma once

#include <memory>

#include "shell/plugin.hpp"

namespace app_lib::shell {

std::unique_ptr<Plugin> make_updater_plugin(PluginHost& host);

}  // namespace app_lib::shell
