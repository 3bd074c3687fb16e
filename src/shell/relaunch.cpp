/*
 * Provides the steps of a restart up to the exec itself. The path is taken early; at restart the
 * target is checked first, while nothing has been given up, then the arguments are filtered,
 * descriptors marked and children ended just before execv.
 */
#include "shell/relaunch.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "core/system_error.hpp"

namespace app_lib::shell {

std::string running_executable_path() {
  char resolved[PATH_MAX];
  return ::realpath("/proc/self/exe", resolved) ? std::string(resolved) : std::string();
}

std::vector<std::string> relaunch_arguments(const std::vector<std::string>& argv) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i == 0) {
      kept.push_back(argv[i]);
      continue;
    }
    if (argv[i] == "--") break;
    // {"app", "--a=1", "x.md", "-v", "--", "--b"} becomes {"app", "--a=1"}. An option's value
    // given as a separate argument is dropped too, so options must use the "=" form.
    if (argv[i].size() > 2 && argv[i].starts_with("--")) kept.push_back(argv[i]);
  }
  return kept;
}

Status check_relaunch_target(const std::string& path) {
  const auto failure = [](const std::string& detail) {
    return Status(Error{"the application cannot be started again: " + detail});
  };
  if (path.empty()) return failure("its path is unknown");
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file passes.
  if (::stat(path.c_str(), &info) != 0) return failure(support::system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return failure("it is not a file");
  if (::access(path.c_str(), X_OK) != 0) return failure(support::system_error_text(errno));
  return ok_status();
}

void close_descriptors_on_exec() {
  // Marks the range from 3 up instead of closing it, so descriptors stay usable until an exec
  // succeeds.
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // Kernels before 5.11: one descriptor at a time, as the process lists them.
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return;
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    const int fd = std::atoi(entry->d_name);
    // "." and ".." read as 0 and are skipped here too; `own` is the listing's descriptor, closed
    // below.
    if (fd <= 2 || fd == own) continue;
    if (const int flags = ::fcntl(fd, F_GETFD); flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  ::closedir(folder);
}

namespace {

std::vector<pid_t> child_processes() {
  std::vector<pid_t> children;
  // The kernel lists children under the thread that started them, so every thread's list is read.
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return children;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/children");
    for (pid_t pid = 0; in >> pid;) children.push_back(pid);
  }
  ::closedir(tasks);
  return children;
}

}  // namespace

std::size_t end_child_processes(std::chrono::milliseconds grace) {
  const std::vector<pid_t> children = child_processes();
  for (const pid_t pid : children) ::kill(pid, SIGTERM);
  // Reaped here, or by a child watch of the main loop's (then ECHILD).
  const auto reaped = [](pid_t pid) {
    const pid_t result = ::waitpid(pid, nullptr, WNOHANG);
    // ECHILD means there is nothing left to wait for, which counts as ended.
    return result == pid || (result < 0 && errno == ECHILD);
  };
  std::vector<pid_t> left = children;
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (!left.empty()) {
    // Reaping comes before the deadline check, so even a zero grace collects those already gone.
    std::erase_if(left, reaped);
    if (left.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const pid_t pid : left) {
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be ignored, so this wait blocks without a deadline; a signal interrupting it
    // only repeats it.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return children.size();
}

}  // namespace app_lib::shell
