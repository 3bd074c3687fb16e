// What a restart re-executes: the executable's real path captured at start-up (after an install,
// /proc/self/exe names the old, deleted file) with the launch's options but not its file paths,
// which would otherwise replace the restored session.
#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"

namespace app_lib::shell {

// The running executable's real path; empty when it cannot be had. Call it at start-up.
std::string running_executable_path();

// argv[0] and the options ("--name" or "--name=value"); paths, URLs and whatever follows "--" are left out.
std::vector<std::string> relaunch_arguments(const std::vector<std::string>& argv);

// The restart can be attempted: `path` is a regular file this process may execute.
Status check_relaunch_target(const std::string& path);

}  // namespace app_lib::shell
