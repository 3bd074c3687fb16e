#include "ruvo/document_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <variant>
#include <vector>

#include "core/fd_io.hpp"
#include "core/no_links.hpp"
#include "core/system_error.hpp"
#include "core/temp_file.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"

namespace app_lib::ruvo {
namespace {

Error read_failed(int error_number) { return Error{"readFailed: " + support::system_error_text(error_number)}; }
Error write_failed(int error_number) { return Error{"writeFailed: " + support::system_error_text(error_number)}; }
Error too_large(std::uint64_t size, std::uint64_t limit) {
  return Error{"tooLarge: " + std::to_string(size) + " > " + std::to_string(limit) + " bytes"};
}

// Writes `bytes` at `offset`. Answers 0 or the error number.
int write_at(int fd, std::string_view bytes, off_t offset) {
  if (bytes.empty()) return 0;
  if (lseek(fd, offset, SEEK_SET) < 0) return errno;
  return support::write_all(fd, bytes, support::NO_WAIT);
}

// Gives the new file every extended attribute of the original that it can take (ACLs, labels and
// the user's own attributes among them); one the new file cannot take is left out.
void copy_extended_attributes(int original, int made) {
  ssize_t size = flistxattr(original, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = flistxattr(original, names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.data() + at;
    at += std::char_traits<char>::length(name) + 1;
    const ssize_t length = fgetxattr(original, name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<std::size_t>(length));
    const ssize_t got = fgetxattr(original, name, value.data(), value.size());
    if (got >= 0) fsetxattr(made, name, value.data(), static_cast<std::size_t>(got), 0);
  }
}

// The write in place, for a file that a rename would change (another owner, a second hard link, a
// group the new file cannot be given, a folder that takes no new file) or that is not a regular
// file (a FIFO or device never blocks the write). Every block the new text needs is allocated, and
// the part past the old end written, before a byte of the old text changes: a full disk fails the
// save with the old text as it was. Only a crash in the middle of the write can still cut it.
Status write_in_place(int fd, const struct stat& status, std::string_view content) {
  if (!S_ISREG(status.st_mode)) {
    if (int error = support::write_all(fd, content, support::NO_WAIT)) return write_failed(error);
    return ok_status();
  }
  const auto old_size = static_cast<std::size_t>(status.st_size);
  auto undo_growth = [&](int error) {
    // The old text is whole either way; a failed cut only leaves zeros past its end.
    const int cut = ftruncate(fd, static_cast<off_t>(old_size));
    static_cast<void>(cut);
    return write_failed(error);
  };
  if (!content.empty() && fallocate(fd, 0, 0, static_cast<off_t>(content.size())) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    return undo_growth(errno);
  }
  if (content.size() > old_size) {
    if (int error = write_at(fd, content.substr(old_size), static_cast<off_t>(old_size))) return undo_growth(error);
  }
  if (int error = write_at(fd, content.substr(0, std::min(old_size, content.size())), 0)) return write_failed(error);
  if (content.size() < old_size && ftruncate(fd, static_cast<off_t>(content.size())) != 0) return write_failed(errno);
  if (fsync(fd) != 0) return write_failed(errno);
  return ok_status();
}

// Flushes the folder's entries so that a rename survives a crash. Best effort: once the rename is
// done the new content is in place, so a folder that cannot be flushed fails nothing.
void sync_folder(int folder) {
  support::UniqueFd fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) fsync(fd.get());
}

// The replacing write: temporary file, group, permission bits and extended attributes of the
// original, flushed, renamed over it while still locked, folder flushed. Answers in_place, having
// changed nothing, when the folder takes no new file or the original's group cannot be given to the
// new file.
enum class ReplaceOutcome { done, in_place };
struct Target {
  const support::OpenedParent& parent;
  const std::string& folder_path;
  const struct stat* status;  // of the original, when there is one
  int original;               // the original opened for writing, or -1
};
Result<ReplaceOutcome> write_by_rename(const Target& target, std::string_view content) {
  support::TempFile temp = support::create_temp_in(target.parent.folder.get(), target.folder_path, 0666);
  if (!temp.fd) {
    if (temp.error == EACCES || temp.error == EPERM) return ReplaceOutcome::in_place;
    return write_failed(temp.error);
  }
  const int folder = target.parent.folder.get();
  auto fail = [&](int error) -> Result<ReplaceOutcome> {
    unlinkat(folder, temp.name.c_str(), 0);
    return write_failed(error);
  };
  if (target.status != nullptr) {
    struct stat made {};
    if (fstat(temp.fd.get(), &made) != 0) return fail(errno);
    // The group first: changing it clears the set-id bits that the mode then puts back.
    if (made.st_gid != target.status->st_gid &&
        fchown(temp.fd.get(), static_cast<uid_t>(-1), target.status->st_gid) != 0) {
      unlinkat(folder, temp.name.c_str(), 0);
      return ReplaceOutcome::in_place;
    }
    if (fchmod(temp.fd.get(), target.status->st_mode & 07777) != 0) return fail(errno);
    copy_extended_attributes(target.original, temp.fd.get());
  }
  if (int error = support::write_all(temp.fd.get(), content, support::NO_WAIT)) return fail(error);
  if (fsync(temp.fd.get()) != 0) return fail(errno);
  if (renameat(folder, temp.name.c_str(), folder, target.parent.name.c_str()) != 0) return fail(errno);
  sync_folder(folder);
  return ReplaceOutcome::done;
}

// A capped read (by `read`) of the file at `path`, no link followed, its failures as the commands'
// errors.
template <typename Read>
auto read_file_with(support::UniqueFd fd, std::uint64_t limit, Read read)
    -> Result<std::variant_alternative_t<0, decltype(read(0))>> {
  if (!fd.valid()) return read_failed(errno);
  auto outcome = read(fd.get());
  if (const auto* failure = std::get_if<support::ReadFailed>(&outcome)) return read_failed(failure->error_number);
  if (const auto* large = std::get_if<support::ReadTooLarge>(&outcome)) return too_large(large->size, limit);
  return std::get<0>(std::move(outcome));
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

}  // namespace

Result<std::string> read_file_bytes(const std::string& path, std::uint64_t limit) {
  return read_file_with(support::open_without_links(path, kReadFlags), limit,
                        [&](int fd) { return support::read_capped(fd, limit); });
}

Result<std::string_view> read_file_into(const std::string& path, std::uint64_t limit, std::string& buffer) {
  auto size = read_file_with(support::UniqueFd(open(path.c_str(), kReadFlags)), limit,
                             [&](int fd) { return support::read_capped_into(fd, limit, buffer); });
  if (!size.ok()) return std::move(size).take_error();
  return std::string_view(buffer.data(), size.value());
}

Result<std::string> read_document(const std::string& path) {
  auto bytes = read_file_bytes(path, MAX_DOCUMENT_BYTES);
  if (!bytes.ok()) return bytes;
  if (support::is_valid_utf8(bytes.value())) return bytes;
  return support::decode_lossy(bytes.value());
}

Status write_document(const std::string& path, std::string_view content) {
  const support::OpenedParent parent = support::open_parent_without_links(path);
  if (!parent.folder) return write_failed(parent.error);
  const char* name = parent.name.c_str();
  struct stat status {};
  const bool exists = fstatat(parent.folder.get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return write_failed(errno);
  if (exists && S_ISLNK(status.st_mode)) return write_failed(ELOOP);
  // The save fails exactly where writing the file in place would: the rename only asks the
  // folder, so the file itself is opened for writing first (without truncating it).
  support::UniqueFd original;
  if (exists) {
    original.reset(openat(parent.folder.get(), name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!original.valid() || fstat(original.get(), &status) != 0) return write_failed(errno);
    const bool keep_in_place = !S_ISREG(status.st_mode) || status.st_nlink > 1 || status.st_uid != geteuid();
    if (keep_in_place) return write_in_place(original.get(), status, content);
  }
  const std::string folder_path = support::folder_of(path);
  auto replaced = write_by_rename({parent, folder_path, exists ? &status : nullptr, original.get()}, content);
  if (!replaced.ok()) return std::move(replaced).take_error();
  if (replaced.value() == ReplaceOutcome::done) return ok_status();
  if (!exists) {
    original.reset(openat(parent.folder.get(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!original.valid() || fstat(original.get(), &status) != 0) return write_failed(errno);
  }
  return write_in_place(original.get(), status, content);
}

}  // namespace app_lib::ruvo
