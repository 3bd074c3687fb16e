#include "shell/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <variant>

#include "core/fd_io.hpp"
#include "core/system_error.hpp"
#include "core/temp_file.hpp"
#include "core/unique_fd.hpp"

namespace app_lib::shell {

namespace {

// No bound of its own: a kept file is read whole, as large as it is.
constexpr std::uint64_t kWholeFile = std::numeric_limits<std::uint64_t>::max() - 1;
// Links followed to the file a link names, as the system follows them.
constexpr int kMostLinks = 40;

// The file that `path` names once its symbolic links are followed (the last one may name a file
// still to be made); `path` itself when it is no link.
Result<std::string> link_target(std::string path) {
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const std::filesystem::path named = std::filesystem::read_symlink(path, error);
    if (error) return Error{support::system_error_text(error.value())};
    path = named.is_absolute() ? named.string() : support::folder_of(path) + "/" + named.string();
  }
  return Error{support::system_error_text(ELOOP)};
}

}  // namespace

FileRead read_whole_file(const std::string& path) {
  const support::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return FileRead{std::nullopt, errno};
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return FileRead{std::nullopt, errno};
  if (!S_ISREG(status.st_mode)) return FileRead{std::nullopt, S_ISDIR(status.st_mode) ? EISDIR : EINVAL};
  auto read = support::read_capped(fd.get(), kWholeFile);
  if (auto* text = std::get_if<std::string>(&read)) return FileRead{std::move(*text), 0};
  if (const auto* failed = std::get_if<support::ReadFailed>(&read)) return FileRead{std::nullopt, failed->error_number};
  return FileRead{std::nullopt, EFBIG};
}

Status write_file_atomically(const std::string& link_or_path, const std::string& text) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(link_or_path).parent_path(), ignored);
  const auto target = link_target(link_or_path);
  if (!target) return Error{target.error()};
  const std::string& path = target.value();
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
