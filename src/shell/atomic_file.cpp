#include "shell/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/fd_io.hpp"
#include "core/system_error.hpp"
#include "core/temp_file.hpp"
#include "core/unique_fd.hpp"

namespace app_lib::shell {

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Status write_file_atomically(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  std::error_code ignored;
  std::filesystem::create_directories(target.parent_path(), ignored);
  support::TempFile temp = support::create_temp_beside(path, 0644);
  if (!temp.fd) return Error{support::system_error_text(temp.error)};
  support::UniqueFd& fd = temp.fd;
  const auto fail = [&](int error) {
    ::unlink(temp.path.c_str());
    return Status(Error{support::system_error_text(error)});
  };
  if (const int error = support::write_all(fd.get(), text, support::NO_WAIT); error != 0) return fail(error);
  ::fchmod(fd.get(), 0644);
  if (::fsync(fd.get()) != 0) return fail(errno);
  // Renamed while still open: its lock tells another write's clean-up that it is not a leftover.
  if (::rename(temp.path.c_str(), path.c_str()) != 0) return fail(errno);
  return ok_status();
}

}  // namespace app_lib::shell
