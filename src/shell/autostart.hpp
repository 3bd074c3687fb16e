// The launch-at-login plug-in: `plugin:autostart|is_enabled`, `enable` and `disable`, none with
// arguments, over the XDG autostart entry of the executable that is running now.
#pragma once

#include <optional>
#include <string_view>

#include "lib/support/reply.hpp"
#include "shell/autostart_file.hpp"

namespace app_lib::shell {

// The entry in $XDG_CONFIG_HOME/autostart for the executable's absolute path, captured when called
// (at start-up, before an update could replace the file behind /proc/self/exe).
AutostartFile autostart_file_of_this_process();

// Answers the command, or none for a command the plug-in does not have.
std::optional<Reply> autostart_command(const AutostartFile& entry, std::string_view command);

}  // namespace app_lib::shell
