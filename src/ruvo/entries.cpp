#include "ruvo/entries.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "core/fd_io.hpp"
#include "core/folder_walk.hpp"
#include "core/no_links.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"

namespace app_lib::ruvo {
namespace {

Error failure(std::string_view code, int error_number) {
  return Error{std::string(code) + ": " + support::system_error_text(error_number)};
}
Error copy_failed(int error_number) { return failure("copyFailed", error_number); }

// Makes one folder (0777 less the mask) in the folder of `path`, opened with no link followed.
// Answers 0 or the error number.
int make_folder(const std::string& path) {
  const support::OpenedParent parent = support::open_parent_without_links(path);
  if (!parent.folder) return parent.error;
  return mkdirat(parent.folder.get(), parent.name.c_str(), 0777) == 0 ? 0 : errno;
}

// Copies the bytes [from, to) of `in` to the same place in `out`, in the kernel where it can.
int copy_range(int in, int out, off_t from, off_t to) {
  while (from < to) {
    loff_t source = from;
    loff_t target = from;
    const ssize_t copied = copy_file_range(in, &source, out, &target, static_cast<std::size_t>(to - from), 0);
    if (copied > 0) {
      from += copied;
      continue;
    }
    if (copied == 0) return 0;  // the file was cut meanwhile
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    break;
  }
  std::unique_ptr<char[]> buffer(new char[1 << 16]);
  while (from < to) {
    const ssize_t got = pread(in, buffer.get(), static_cast<std::size_t>(std::min<off_t>(to - from, 1 << 16)), from);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (lseek(out, from, SEEK_SET) < 0) return errno;
    if (int error =
            support::write_all(out, std::string_view(buffer.get(), static_cast<std::size_t>(got)), support::NO_WAIT)) {
      return error;
    }
    from += got;
  }
  return 0;
}

// Copies the data of `in` extent by extent, so that its holes stay holes in `out`.
int copy_data(int in, int out) {
  off_t offset = 0;
  while (true) {
    off_t data = lseek(in, offset, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
    off_t hole = data < 0 ? -1 : lseek(in, data, SEEK_HOLE);
    if (data < 0 || hole < 0) {
      // A file system that cannot say where its holes are: all of it is data.
      data = offset;
      hole = lseek(in, 0, SEEK_END);
      if (hole < 0) return errno;
      if (int error = copy_range(in, out, data, hole)) return error;
      offset = hole;
      break;
    }
    if (int error = copy_range(in, out, data, hole)) return error;
    offset = hole;
  }
  const off_t end = lseek(in, 0, SEEK_END);
  if (end < 0) return errno;
  if (ftruncate(out, std::max(end, offset)) != 0) return errno;
  return 0;
}

Status copy_file(const std::string& source, const std::string& target) {
  support::UniqueFd in(support::open_without_links(source, O_RDONLY | O_NONBLOCK));
  if (!in.valid()) return copy_failed(errno);
  struct stat status {};
  if (fstat(in.get(), &status) != 0) return copy_failed(errno);
  if (!S_ISREG(status.st_mode)) return copy_failed(EINVAL);
  support::UniqueFd out(support::open_without_links(target, O_WRONLY | O_CREAT | O_EXCL, status.st_mode & 07777));
  if (!out.valid()) return copy_failed(errno);
  if (int error = copy_data(in.get(), out.get())) return copy_failed(error);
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
  support::UniqueFd fd(support::open_without_links(path, O_WRONLY | O_CREAT | O_EXCL, 0666));
  if (!fd.valid()) return failure("createFailed", errno);
  if (int error = fd.close_now()) return failure("createFailed", error);
  return ok_status();
}

Status create_folder(const std::string& path) {
  if (int error = make_folder(path)) return failure("createFailed", error);
  return ok_status();
}

Status rename_entry(const std::string& source, const std::string& target) {
  const support::OpenedParent from = support::open_parent_without_links(source);
  if (!from.folder) return failure("moveFailed", from.error);
  const support::OpenedParent to = support::open_parent_without_links(target);
  if (!to.folder) return failure("moveFailed", to.error);
  const int from_folder = from.folder.get();
  const int to_folder = to.folder.get();
  if (renameat2(from_folder, from.name.c_str(), to_folder, to.name.c_str(), RENAME_NOREPLACE) == 0) return ok_status();
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failure("moveFailed", errno);
  struct stat status {};
  if (fstatat(to_folder, to.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return failure("moveFailed", EEXIST);
  if (renameat(from_folder, from.name.c_str(), to_folder, to.name.c_str()) != 0) return failure("moveFailed", errno);
  return ok_status();
}

Status copy_recursive(const std::string& source, const std::string& target) {
  struct stat status {};
  if (lstat(source.c_str(), &status) != 0) return copy_failed(errno);
  if (S_ISLNK(status.st_mode)) return ok_status();
  if (S_ISREG(status.st_mode)) return copy_file(source, target);
  if (!S_ISDIR(status.st_mode)) return copy_failed(EINVAL);
  if (int error = make_folder(target)) return copy_failed(error);
  auto listed = support::list_folder(source);
  if (!listed.ok()) return Error{"copyFailed: " + listed.error()};
  for (const support::FolderEntry& entry : listed.value()) {
    Status copied = copy_recursive(support::join_path(source, entry.name), support::join_path(target, entry.name));
    if (!copied.ok()) return copied;
  }
  return ok_status();
}

Status move_to_trash(const std::string& path) {
  // The Trash takes the item by its path. Its folder is opened once more just before, no link
  // followed, so that a folder swapped for a link since the check is met here; from this check to
  // GIO's own move, the path is GIO's to resolve.
  const support::OpenedParent parent = support::open_parent_without_links(path);
  struct stat status {};
  if (!parent.folder) return failure("deleteFailed", parent.error);
  if (fstatat(parent.folder.get(), parent.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return failure("deleteFailed", errno);
  }
  std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()), &g_object_unref);
  GError* error = nullptr;
  if (g_file_trash(file.get(), nullptr, &error)) return ok_status();
  std::string text = trash_error_text(error);
  g_clear_error(&error);
  return Error{"deleteFailed: " + text};
}

}  // namespace app_lib::ruvo
