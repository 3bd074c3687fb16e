#include "ruvo/document_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <variant>

#include "core/fd_io.hpp"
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

// True when the file carries extended attributes (ACLs among them) that a new file would lose.
bool has_extended_attributes(const std::string& path) {
  ssize_t size = listxattr(path.c_str(), nullptr, 0);
  return size > 0;
}

// The write in place: create or truncate, then write. Never blocks on a FIFO without a reader.
Status write_in_place(const std::string& path, std::string_view content) {
  support::UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.valid()) return write_failed(errno);
  if (int error = support::write_all(fd.get(), content, support::NO_WAIT)) return write_failed(error);
  if (int error = fd.close_now()) return write_failed(error);
  return ok_status();
}

// Flushes the folder's entries so that a rename survives a crash. Best effort: once the rename is
// done the new content is in place, so a folder that cannot be flushed fails nothing.
void sync_folder(const std::string& folder) {
  support::UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) fsync(fd.get());
}

// A save must fail exactly where writing the file in place would: the rename only asks the folder,
// so the file itself is opened for writing first (without truncating it, so nothing changes).
Status check_writable(const std::string& path) {
  support::UniqueFd fd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return write_failed(errno);
  return ok_status();
}

// The replacing write: temporary file, flushed, group and permission bits of the original,
// renamed over it, folder flushed. Answers in_place, having changed nothing, when the folder takes
// no new file or the original's group cannot be given to the new file.
enum class ReplaceOutcome { done, in_place };
Result<ReplaceOutcome> write_by_rename(const std::string& path, std::string_view content, const struct stat* original) {
  support::TempFile temp = support::create_temp_beside(path, 0666);
  if (!temp.fd) {
    if (temp.error == EACCES || temp.error == EPERM) return ReplaceOutcome::in_place;
    return write_failed(temp.error);
  }
  auto fail = [&](int error) -> Result<ReplaceOutcome> {
    unlink(temp.path.c_str());
    return write_failed(error);
  };
  if (original != nullptr) {
    struct stat made {};
    if (fstat(temp.fd.get(), &made) != 0) return fail(errno);
    // The group first: changing it clears the set-id bits that the mode then puts back.
    if (made.st_gid != original->st_gid && fchown(temp.fd.get(), static_cast<uid_t>(-1), original->st_gid) != 0) {
      unlink(temp.path.c_str());
      return ReplaceOutcome::in_place;
    }
    if (fchmod(temp.fd.get(), original->st_mode & 07777) != 0) return fail(errno);
  }
  if (int error = support::write_all(temp.fd.get(), content, support::NO_WAIT)) return fail(error);
  if (fsync(temp.fd.get()) != 0) return fail(errno);
  if (int error = temp.fd.close_now()) return fail(error);
  if (rename(temp.path.c_str(), path.c_str()) != 0) return fail(errno);
  sync_folder(support::folder_of(path));
  return ReplaceOutcome::done;
}

// A capped read (by `read`) of the file at `path`, its failures as the commands' errors.
template <typename Read>
auto read_file_with(const std::string& path, std::uint64_t limit, Read read)
    -> Result<std::variant_alternative_t<0, decltype(read(0))>> {
  support::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return read_failed(errno);
  auto outcome = read(fd.get());
  if (const auto* failure = std::get_if<support::ReadFailed>(&outcome)) return read_failed(failure->error_number);
  if (const auto* large = std::get_if<support::ReadTooLarge>(&outcome)) return too_large(large->size, limit);
  return std::get<0>(std::move(outcome));
}

}  // namespace

Result<std::string> read_file_bytes(const std::string& path, std::uint64_t limit) {
  return read_file_with(path, limit, [&](int fd) { return support::read_capped(fd, limit); });
}

Result<std::string_view> read_file_into(const std::string& path, std::uint64_t limit, std::string& buffer) {
  auto size = read_file_with(path, limit, [&](int fd) { return support::read_capped_into(fd, limit, buffer); });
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
  struct stat status {};
  struct stat own {};
  bool exists = stat(path.c_str(), &status) == 0;
  if (exists) {
    bool is_link = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    bool keep_in_place = is_link || !S_ISREG(status.st_mode) || status.st_nlink > 1 || status.st_uid != geteuid() ||
                         has_extended_attributes(path);
    if (keep_in_place) return write_in_place(path, content);
    if (Status writable = check_writable(path); !writable.ok()) return writable;
  }
  auto replaced = write_by_rename(path, content, exists ? &status : nullptr);
  if (!replaced.ok()) return std::move(replaced).take_error();
  if (replaced.value() == ReplaceOutcome::in_place) return write_in_place(path, content);
  return ok_status();
}

}  // namespace app_lib::ruvo
