// The XDG autostart entry that starts Ruvo at login: its text, and how a session reads it as on or off.
#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace app_lib::shell {

// The entry's file name under $XDG_CONFIG_HOME/autostart.
inline constexpr std::string_view kAutostartFileName = "local.ruvo.app.desktop";

// One command-line argument as an Exec value: always double-quoted, with the characters the Desktop
// Entry rules reserve inside quotes escaped, then escaped again as a string value; "%" doubled. Fails for
// text a desktop entry cannot carry (not UTF-8, control characters).
Result<std::string> desktop_exec_argument(std::string_view argument);

// The whole entry: Type=Application, Name=Ruvo and Exec= the executable, with no arguments.
Result<std::string> autostart_entry_text(std::string_view executable);

// Whether a session would start this entry: true unless its [Desktop Entry] group is missing or the
// entry is switched off the way session tools do it (Hidden=true, X-GNOME-Autostart-enabled=false).
bool autostart_entry_enabled(std::string_view text);

}  // namespace app_lib::shell
