#include "ruvo/document_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <variant>

#include "core/fd_io.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"

namespace app_lib::ruvo {
namespace {

Error read_failed(int error_number) { return Error{"readFailed: " + support::system_error_text(error_number)}; }
Error write_failed(int error_number) { return Error{"writeFailed: " + support::system_error_text(error_number)}; }
Error too_large(std::uint64_t size, std::uint64_t limit) {
  return Error{"tooLarge: " + std::to_string(size) + " > " + std::to_string(limit) + " bytes"};
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

// A new hidden file beside the target whose name carries no document extension.
struct TempFile {
  std::string path;
  int fd = -1;
  int error = 0;
};

TempFile create_temp_beside(const std::string& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string folder = folder_of(target);
  std::string prefix = (folder == "/" ? "/" : folder + "/") + "." + name_of(target) + ".";
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string path = prefix + std::to_string(random() % 1000000000) + ".saving";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TempFile{path, fd, 0};
    if (errno != EEXIST) return TempFile{"", -1, errno};
  }
  return TempFile{"", -1, EEXIST};
}

Status sync_folder(const std::string& folder) {
  support::UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return write_failed(errno);
  if (fsync(fd.get()) != 0 && errno != EINVAL) return write_failed(errno);
  return ok_status();
}

// The replacing write: temporary file, flushed, permission bits of the original, renamed over it,
// folder flushed. Answers folder_refused, having changed nothing, when the folder takes no new file.
enum class ReplaceOutcome { done, folder_refused };
Result<ReplaceOutcome> write_by_rename(const std::string& path, std::string_view content, const struct stat* original) {
  TempFile temp = create_temp_beside(path);
  if (temp.fd < 0) {
    if (temp.error == EACCES || temp.error == EPERM) return ReplaceOutcome::folder_refused;
    return write_failed(temp.error);
  }
  support::UniqueFd fd(temp.fd);
  auto fail = [&](int error) -> Result<ReplaceOutcome> {
    unlink(temp.path.c_str());
    return write_failed(error);
  };
  if (int error = support::write_all(fd.get(), content, support::NO_WAIT)) return fail(error);
  if (original != nullptr && fchmod(fd.get(), original->st_mode & 07777) != 0) return fail(errno);
  if (fsync(fd.get()) != 0) return fail(errno);
  if (int error = fd.close_now()) return fail(error);
  if (rename(temp.path.c_str(), path.c_str()) != 0) return fail(errno);
  Status synced = sync_folder(folder_of(path));
  if (!synced.ok()) return std::move(synced).take_error();
  return ReplaceOutcome::done;
}

}  // namespace

Result<std::string> read_file_bytes(const std::string& path, std::uint64_t limit) {
  support::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return read_failed(errno);
  support::CappedRead read = support::read_capped(fd.get(), limit);
  if (const auto* failure = std::get_if<support::ReadFailed>(&read)) return read_failed(failure->error_number);
  if (const auto* large = std::get_if<support::ReadTooLarge>(&read)) return too_large(large->size, limit);
  return std::get<std::string>(std::move(read));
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
  }
  auto replaced = write_by_rename(path, content, exists ? &status : nullptr);
  if (!replaced.ok()) return std::move(replaced).take_error();
  if (replaced.value() == ReplaceOutcome::folder_refused) return write_in_place(path, content);
  return ok_status();
}

}  // namespace app_lib::ruvo
