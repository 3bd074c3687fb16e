/*
 * Opens a pseudo-terminal, starts a program on its slave side and follows that program to its end.
 * A caller opens the pair first, hands the slave path to the spawn, and keeps the master for
 * resizing and for duplicates. At the end wait_for_exit must come before reap: the first leaves
 * the process unreaped so that its id stays taken, the second gives the id back. No state is kept
 * between calls, and the descriptors handed out are owned by UniqueFd.
 */
#include "pty/terminal.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/system_error.hpp"

namespace app_lib::pty {
namespace {

Error system_error(int error_number) { return Error{support::system_error_text(error_number)}; }

// posix_spawn attributes and file actions, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    // Each result is kept because destroy may only be called on an object whose init succeeded.
    attributes_ok_ = posix_spawnattr_init(&attributes_) == 0;
    actions_ok_ = posix_spawn_file_actions_init(&actions_) == 0;
  }
  // A copy would destroy the same attributes and actions a second time.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    if (attributes_ok_) posix_spawnattr_destroy(&attributes_);
    if (actions_ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  bool ready() const { return attributes_ok_ && actions_ok_; }
  posix_spawnattr_t* attributes() { return &attributes_; }
  posix_spawn_file_actions_t* actions() { return &actions_; }

 private:
  posix_spawnattr_t attributes_{};
  posix_spawn_file_actions_t actions_{};
  bool attributes_ok_ = false;
  bool actions_ok_ = false;
};

// Answers 0 or the first error number. The posix_spawn family returns its errors instead of
// setting errno, so the value is passed on as it is.
int configure(SpawnSetup& setup, const std::string& slave_path, const SpawnRequest& request) {
  // Every bit set, not sigfillset: that leaves out the C library's own real-time signals, which
  // the child would otherwise inherit as ignored.
  sigset_t every_signal;
  std::memset(&every_signal, 0xff, sizeof every_signal);
  sigset_t no_signal;
  sigemptyset(&no_signal);
  const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (const int e = posix_spawnattr_setflags(setup.attributes(), flags)) return e;
  if (const int e = posix_spawnattr_setsigdefault(setup.attributes(), &every_signal)) return e;
  if (const int e = posix_spawnattr_setsigmask(setup.attributes(), &no_signal)) return e;
  // The new session's leader opens the slave without O_NOCTTY: it becomes the controlling terminal.
  if (const int e = posix_spawn_file_actions_addopen(setup.actions(), 0, slave_path.c_str(), O_RDWR, 0)) return e;
  // File actions run in the child in the order they are added: descriptor 0 must be open before it
  // is copied to 1 and 2, and everything from 3 up is closed last.
  if (const int e = posix_spawn_file_actions_adddup2(setup.actions(), 0, 1)) return e;
  if (const int e = posix_spawn_file_actions_adddup2(setup.actions(), 0, 2)) return e;
  if (const int e = posix_spawn_file_actions_addclosefrom_np(setup.actions(), 3)) return e;
  if (request.working_folder) {
    if (const int e = posix_spawn_file_actions_addchdir_np(setup.actions(), request.working_folder->c_str())) {
      return e;
    }
  }
  return 0;
}

}  // namespace

Result<TerminalPair> open_terminal(TerminalSize size) {
  support::UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!master) return system_error(errno);
  if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) return system_error(errno);
  std::array<char, 128> name{};
  if (const int e = ptsname_r(master.get(), name.data(), name.size())) return system_error(e);
  // The size is set before a program starts, so the program finds the right one when it first
  // asks.
  if (auto resized = resize_terminal(master.get(), size); !resized) return std::move(resized).take_error();
  return TerminalPair{std::move(master), std::string(name.data())};
}

Status resize_terminal(int master, TerminalSize size) {
  // Zeroed first, so the pixel fields that are not set here read as 0.
  winsize window{};
  window.ws_row = size.rows;
  window.ws_col = size.cols;
  if (ioctl(master, TIOCSWINSZ, &window) != 0) return system_error(errno);
  return ok_status();
}

Result<pid_t> spawn_on_terminal(const std::string& slave_path, const SpawnRequest& request) {
  SpawnSetup setup;
  if (!setup.ready()) return system_error(ENOMEM);
  if (const int e = configure(setup, slave_path, request)) return system_error(e);

  // The casts only satisfy the C signature: posix_spawnp does not change the strings. They stay
  // owned by the request, which outlives the call.
  std::vector<char*> argv{const_cast<char*>(request.program.c_str()), nullptr};
  std::vector<char*> envp;
  envp.reserve(request.environment.size() + 1);
  for (const auto& entry : request.environment) envp.push_back(const_cast<char*>(entry.c_str()));
  // The list ends with a null pointer, hence the one extra place reserved above. These entries
  // replace the environment of this process; none of it is added.
  envp.push_back(nullptr);

  pid_t pid = -1;
  if (const int e =
          posix_spawnp(&pid, request.program.c_str(), setup.actions(), setup.attributes(), argv.data(), envp.data())) {
    return system_error(e);
  }
  return pid;
}

Result<support::UniqueFd> duplicate(int fd) {
  // The copy gets the lowest free descriptor and shares its status flags, O_NONBLOCK among them,
  // with the original.
  support::UniqueFd copy(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy) return system_error(errno);
  return copy;
}

std::optional<int> wait_for_exit(pid_t pid) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // si_status is an exit code only for CLD_EXITED; otherwise it holds a signal number. A shell
  // ended by signal 9 therefore answers 1, not 9.
  if (info.si_code == CLD_EXITED) return info.si_status;
  return 1;
}

void reap(pid_t pid) {
  // Only an interrupted wait is repeated. The call blocks while the process still runs.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::optional<std::string> account_home() {
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  // A missing account is not an error for getpwuid_r: it returns 0 and leaves the result null.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  if (found->pw_dir == nullptr) return std::nullopt;
  // Copied, because pw_dir points into the local buffer.
  return std::string(found->pw_dir);
}

}  // namespace app_lib::pty
