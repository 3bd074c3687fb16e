#include "shell/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/fd_io.hpp"
#include "core/system_error.hpp"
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
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  support::UniqueFd fd(::mkstemp(name.data()));
  if (!fd) return Error{support::system_error_text(errno)};
  const auto fail = [&](int error) {
    ::unlink(name.data());
    return Status(Error{support::system_error_text(error)});
  };
  if (const int error = support::write_all(fd.get(), text, support::NO_WAIT); error != 0) return fail(error);
  ::fchmod(fd.get(), 0644);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (const int error = fd.close_now(); error != 0) return fail(error);
  if (::rename(name.data(), path.c_str()) != 0) return fail(errno);
  return ok_status();
}

}  // namespace app_lib::shell
