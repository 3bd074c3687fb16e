// The pseudo-terminal facility: open a pair, start a program on its slave side, resize, write
// without blocking, and wait for the program's end. Error texts are the system's.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/unique_fd.hpp"
#include "pty/launch.hpp"

namespace app_lib::pty {

struct TerminalPair {
  support::UniqueFd master;  // non-blocking, close-on-exec
  std::string slave_path;
};

struct SpawnRequest {
  std::string program;
  std::vector<std::string> environment;
  std::optional<std::string> working_folder;
};

Result<TerminalPair> open_terminal(TerminalSize size);
Status resize_terminal(int master, TerminalSize size);

// Starts the program alone (no arguments) as the leader of a new session whose controlling terminal
// is the slave side, with default signal dispositions, an empty signal mask and only descriptors 0,
// 1 and 2 open.
Result<pid_t> spawn_on_terminal(const std::string& slave_path, const SpawnRequest& request);

Result<support::UniqueFd> duplicate(int fd);

// Waits for the process to end without reaping it, so that its id stays reserved: the exit status,
// 1 when a signal ended it, none when waiting fails.
std::optional<int> wait_for_exit(pid_t pid);
// Releases the ended process's id.
void reap(pid_t pid);

// The home folder of the account running the backend, if the system knows it.
std::optional<std::string> account_home();

}  // namespace app_lib::pty
