/*
 * Runs shells on pseudo-terminals and keeps them in a registry shared with one detached reader
 * thread per session. `sessions` holds what callers can address by id, while `running` holds the
 * shells that have not ended. `kill` removes an id from `sessions` only, so `shutdown` still finds
 * and waits for that shell through `running`. Both maps are used under the registry's mutex.
 */
#include "pty/manager.hpp"

#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "core/fd_io.hpp"
#include "core/system_error.hpp"
#include "pty/launch.hpp"
#include "pty/registry.hpp"
#include "pty/terminal.hpp"

extern char** environ;  // NOLINT: the process environment

namespace app_lib::pty {
namespace {

Error prefixed(std::string_view prefix, const std::string& text) { return Error{std::string(prefix) + text}; }

// stat follows symbolic links, so a link to a folder counts as one; any failure counts as no
// folder.
bool is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A shell whose session could not be completed is ended and its id released.
void end_child(pid_t pid) {
  ::kill(pid, SIGKILL);
  reap(pid);
}

}  // namespace

PtyManager::PtyManager() : registry_(std::make_shared<Registry>()) {
  // Being non-blocking lets `resume` read the counter even when it is zero, and close-on-exec
  // keeps the descriptor out of the programs that shells are started with.
  registry_->stop = support::UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

PtyManager::~PtyManager() { shutdown(); }

Result<std::uint32_t> PtyManager::create(const PtyCreateRequest& request, Channel on_event) {
  std::string shell = choose_shell(request.shell, std::getenv("SHELL"));
  auto terminal = open_terminal(clamp_size(request.rows, request.cols));
  if (!terminal) return prefixed("openpty failed: ", terminal.error());

  const SpawnRequest spawn{shell, terminal_environment(environ),
                           choose_working_folder(request.cwd, std::getenv("HOME"), account_home(), is_folder)};
  auto pid = spawn_on_terminal(terminal.value().slave_path, spawn);
  if (!pid) return prefixed("spawn failed: ", pid.error());

  // Reader and writer get duplicates of the master, so each owner closes its own descriptor; the
  // original goes into the session for resizing. From here on a failure must also end the shell
  // already started.
  auto reader = duplicate(terminal.value().master.get());
  if (!reader) {
    end_child(pid.value());
    return prefixed("clone_reader failed: ", reader.error());
  }
  auto writer = duplicate(terminal.value().master.get());
  if (!writer) {
    end_child(pid.value());
    return prefixed("take_writer failed: ", writer.error());
  }

  // fetch_add returns the value before the increment, so the first session gets id 1.
  const std::uint32_t id = next_id_.fetch_add(1);
  {
    // Both entries must exist before the reader starts, because the reader takes the id out of
    // `running` when the shell ends.
    const std::lock_guard lock(registry_->mutex);
    registry_->sessions.emplace(
        id, PtySession{shell, std::move(writer).value(), std::move(terminal.value().master), pid.value()});
    registry_->running.emplace(id, pid.value());
  }
  try {
    // The thread gets its own shared pointer to the registry, so the registry outlives the manager
    // if a reader is still at work.
    std::thread(run_reader, registry_, id, pid.value(), std::move(reader).value(), std::move(on_event)).detach();
  } catch (const std::system_error& failure) {
    {
      // The entries go first, under the lock, so no other call can find a shell that is about to
      // be killed. The inner block frees the lock before the shell is reaped.
      const std::lock_guard lock(registry_->mutex);
      registry_->sessions.erase(id);
      registry_->running.erase(id);
    }
    end_child(pid.value());
    return prefixed("spawn failed: ", support::system_error_text(failure.code().value()));
  }
  return id;
}

Status PtyManager::write(std::uint32_t id, std::string_view data) {
  // Holding the lock keeps `kill` from closing the descriptor during the write. Other calls on the
  // registry wait meanwhile, up to PTY_WRITE_LIMIT when the terminal is full.
  const std::lock_guard lock(registry_->mutex);
  const auto found = registry_->sessions.find(id);
  if (found == registry_->sessions.end()) return Error{"session not found"};
  if (int error = support::write_all(found->second.writer.get(), data, PTY_WRITE_LIMIT)) {
    return prefixed("write failed: ", support::system_error_text(error));
  }
  return ok_status();
}

Status PtyManager::resize(std::uint32_t id, std::uint16_t cols, std::uint16_t rows) {
  const std::lock_guard lock(registry_->mutex);
  const auto found = registry_->sessions.find(id);
  if (found == registry_->sessions.end()) return Error{"session not found"};
  // `clamp_size` takes rows first, the reverse of this method's parameters.
  if (auto resized = resize_terminal(found->second.master.get(), clamp_size(rows, cols)); !resized) {
    return prefixed("resize failed: ", resized.error());
  }
  return ok_status();
}

Status PtyManager::kill(std::uint32_t id) {
  const std::lock_guard lock(registry_->mutex);
  // Extracting keeps the pid at hand after the session is gone from the map; its descriptors close
  // on return, after the signal. A failed signal does not bring the session back, so a second call
  // reports it as not found.
  auto removed = registry_->sessions.extract(id);
  if (removed.empty()) return Error{"session not found"};
  // The shell is not reaped before its reader has taken it out of `running`, so the id is still its own.
  if (::kill(removed.mapped().pid, SIGHUP) != 0) {
    return prefixed("kill failed: ", support::system_error_text(errno));
  }
  return ok_status();
}

std::vector<PtySessionInfo> PtyManager::list() {
  const std::lock_guard lock(registry_->mutex);
  std::vector<PtySessionInfo> sessions;
  sessions.reserve(registry_->sessions.size());
  for (const auto& [id, session] : registry_->sessions) sessions.push_back(PtySessionInfo{id, session.shell});
  return sessions;
}

void PtyManager::shutdown() {
  // A unique_lock is needed because the waits below release the mutex, which lets readers take
  // their shells out of `running`.
  std::unique_lock lock(registry_->mutex);
  const auto signal_all = [&](int signal_number, bool whole_group) {
    for (const auto& [id, pid] : registry_->running) {
      // A negative pid addresses the process group of that number, so jobs sharing the shell's
      // group are signalled as well.
      if (whole_group) ::kill(-pid, signal_number);
      ::kill(pid, signal_number);
    }
  };
  const auto all_ended = [&] { return registry_->running.empty(); };
  if (all_ended()) return;
  signal_all(SIGHUP, false);
  if (registry_->shell_ended.wait_for(lock, PTY_HANGUP_GRACE, all_ended)) return;
  // Shells that ignore the hang-up, or output held open by their background jobs.
  const std::uint64_t one = 1;
  // Leaves the eventfd readable until `resume` reads it, so the stop signal also holds for readers
  // that look later.
  [[maybe_unused]] const auto ignored = ::write(registry_->stop.get(), &one, sizeof one);
  signal_all(SIGKILL, true);
  // The result is not checked: shutdown returns after this wait even if some shells are still
  // listed.
  registry_->shell_ended.wait_for(lock, PTY_KILL_GRACE, all_ended);
}

void PtyManager::resume() {
  const std::lock_guard lock(registry_->mutex);
  std::uint64_t count = 0;
  // Reading resets the counter to zero, which withdraws the stop signal. If it was never raised,
  // the read fails at once and changes nothing.
  [[maybe_unused]] const auto ignored = ::read(registry_->stop.get(), &count, sizeof count);
}

}  // namespace app_lib::pty
