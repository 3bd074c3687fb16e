#include "ruvo/entries.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "core/fd_io.hpp"
#include "core/folder_walk.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"

namespace app_lib::ruvo {
namespace {

Error failure(std::string_view code, int error_number) {
  return Error{std::string(code) + ": " + support::system_error_text(error_number)};
}
Error copy_failed(int error_number) { return failure("copyFailed", error_number); }

Status copy_file(const std::string& source, const std::string& target) {
  support::UniqueFd in(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!in.valid()) return copy_failed(errno);
  struct stat status {};
  if (fstat(in.get(), &status) != 0) return copy_failed(errno);
  if (!S_ISREG(status.st_mode)) return copy_failed(EINVAL);
  support::UniqueFd out(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777));
  if (!out.valid()) return copy_failed(errno);
  std::unique_ptr<char[]> buffer(new char[1 << 16]);
  while (true) {
    ssize_t got = read(in.get(), buffer.get(), 1 << 16);
    if (got < 0) {
      if (errno == EINTR) continue;
      return copy_failed(errno);
    }
    if (got == 0) break;
    if (int error = support::write_all(out.get(), std::string_view(buffer.get(), static_cast<std::size_t>(got)),
                                       support::NO_WAIT)) {
      return copy_failed(error);
    }
  }
  if (fchmod(out.get(), status.st_mode & 07777) != 0) return copy_failed(errno);
  if (int error = out.close_now()) return copy_failed(error);
  return ok_status();
}

// An English text for a Trash failure; GIO's own messages name the path.
std::string trash_error_text(const GError* error) {
  if (error == nullptr || error->domain != G_IO_ERROR) return "The item could not be moved to the Trash";
  switch (error->code) {
    case G_IO_ERROR_NOT_FOUND:
      return "The item does not exist";
    case G_IO_ERROR_PERMISSION_DENIED:
      return "Permission denied";
    case G_IO_ERROR_NOT_SUPPORTED:
      return "The file system has no Trash for this item";
    case G_IO_ERROR_NO_SPACE:
      return "No space left on the device";
    case G_IO_ERROR_READ_ONLY:
      return "The file system is read-only";
    default:
      return "The item could not be moved to the Trash";
  }
}

}  // namespace

Status create_empty_file(const std::string& path) {
  support::UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.valid()) return failure("createFailed", errno);
  if (int error = fd.close_now()) return failure("createFailed", error);
  return ok_status();
}

Status create_folder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) return failure("createFailed", errno);
  return ok_status();
}

Status rename_entry(const std::string& source, const std::string& target) {
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return ok_status();
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failure("moveFailed", errno);
  struct stat status {};
  if (lstat(target.c_str(), &status) == 0) return failure("moveFailed", EEXIST);
  if (rename(source.c_str(), target.c_str()) != 0) return failure("moveFailed", errno);
  return ok_status();
}

Status copy_recursive(const std::string& source, const std::string& target) {
  struct stat status {};
  if (lstat(source.c_str(), &status) != 0) return copy_failed(errno);
  if (S_ISLNK(status.st_mode)) return ok_status();
  if (S_ISREG(status.st_mode)) return copy_file(source, target);
  if (!S_ISDIR(status.st_mode)) return copy_failed(EINVAL);
  if (mkdir(target.c_str(), 0777) != 0) return copy_failed(errno);
  auto listed = support::list_folder(source);
  if (!listed.ok()) return Error{"copyFailed: " + listed.error()};
  for (const support::FolderEntry& entry : listed.value()) {
    Status copied = copy_recursive(support::join_path(source, entry.name), support::join_path(target, entry.name));
    if (!copied.ok()) return copied;
  }
  return ok_status();
}

Status move_to_trash(const std::string& path) {
  std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()), &g_object_unref);
  GError* error = nullptr;
  if (g_file_trash(file.get(), nullptr, &error)) return ok_status();
  std::string text = trash_error_text(error);
  g_clear_error(&error);
  return Error{"deleteFailed: " + text};
}

}  // namespace app_lib::ruvo
