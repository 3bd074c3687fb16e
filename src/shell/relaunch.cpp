#include "shell/relaunch.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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
  if (::stat(path.c_str(), &info) != 0) return failure(support::system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return failure("it is not a file");
  if (::access(path.c_str(), X_OK) != 0) return failure(support::system_error_text(errno));
  return ok_status();
}

}  // namespace app_lib::shell
