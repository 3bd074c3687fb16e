// What a restart re-executes: the executable's real path captured at start-up (after an install,
// /proc/self/exe names the old, deleted file) with the launch's options but not its file paths,
// which would otherwise replace the restored session.
#pragma once

#include <chrono>
#include <cstddef>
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

// Marks every descriptor above standard error close-on-exec, so the new image inherits none of this
// one's files, sockets and pipes; a failed exec leaves them all open and working.
void close_descriptors_on_exec();

// The processes this one started (the web view's helpers, what is left of terminals), asked to end
// and waited for, killed when still there after `grace`: the new image knows nothing of them and
// would leave each a zombie for its whole life. Answers how many there were.
std::size_t end_child_processes(std::chrono::milliseconds grace);

}  // namespace app_lib::shell
