// Inside the terminal-session registry: what the commands and the reader threads share.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/channel.hpp"
#include "core/unique_fd.hpp"

namespace app_lib::pty {

struct PtySession {
  std::string shell;
  support::UniqueFd writer;
  support::UniqueFd master;
  pid_t pid;
};

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, PtySession> sessions;
  // Every started shell not yet reaped, by session id (killed sessions included). A shell leaves
  // this map only just before it is reaped, so a signal sent under the lock never reaches a reused id.
  std::unordered_map<std::uint32_t, pid_t> running;
  std::condition_variable shell_ended;
  // Readable once shutdown stops waiting for the output to end.
  support::UniqueFd stop;
};

// The body of a session's reader thread: streams the output, then the exit code, then forgets the
// session and reaps the shell.
void run_reader(std::shared_ptr<Registry> registry, std::uint32_t id, pid_t pid, support::UniqueFd reader,
                Channel channel);

}  // namespace app_lib::pty
