// Putting a verified executable in place of the running one, in the running one's folder.
#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace app_lib::updater {

// Fails with a clear text when the folder holding `executable` cannot take a new file for this
// process (permissions, a read-only file system), so nothing is downloaded in vain.
Status check_install_folder(const std::string& executable);

// Refuses `bytes` this machine cannot start (see check_startable), touching nothing. Otherwise writes
// them next to `executable` under a temporary name (mode 0755), flushes it to disk, renames
// it over `executable` and then flushes the folder. Any failure before the rename leaves `executable`
// as it was and removes the temporary file; a failed flush of the folder after the rename is not one.
Status install_executable(const std::string& executable, std::string_view bytes);

}  // namespace app_lib::updater
