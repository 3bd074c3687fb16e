/*
 * Lists folders and reads and writes whole files by path, giving errors as text with a prefix for
 * the step that failed. Names and contents are handled as raw bytes and decoded lossily only on
 * the way out, so results are well-formed UTF-8. Descriptors are opened non-blocking, so a FIFO or
 * device cannot hold up the open.
 */
#include "fs/raw_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <variant>

#include "core/fd_io.hpp"
#include "core/folder_walk.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "ruvo/document_io.hpp"

namespace app_lib::fs {
namespace {

using ruvo::MAX_DOCUMENT_BYTES;

// How long a write waits in all for a FIFO or device to take more bytes.
constexpr std::chrono::milliseconds kWriteLimit{2000};

Error failed(std::string_view prefix, int error_number) {
  return Error{std::string(prefix) + support::system_error_text(error_number)};
}

Error too_large(std::uint64_t size) {
  return Error{"file too large (" + std::to_string(size) + " bytes, limit " + std::to_string(MAX_DOCUMENT_BYTES) + ")"};
}

bool is_skipped_folder(const support::FolderEntry& entry) {
  // Only folders are skipped; a file of the same name stays in the list.
  return entry.kind == support::EntryKind::folder &&
         std::find(LIST_SKIPPED_DIR_NAMES.begin(), LIST_SKIPPED_DIR_NAMES.end(), entry.name) !=
             LIST_SKIPPED_DIR_NAMES.end();
}

}  // namespace

Result<std::vector<FsEntry>> list_dir(const std::string& path) {
  auto listed = support::list_folder(path);
  if (!listed) return Error{"read_dir failed: " + listed.error()};
  std::vector<support::FolderEntry> entries = std::move(listed).value();
  std::erase_if(entries, is_skipped_folder);
  support::sort_folders_first(entries, support::NameTie::listing_order);
  std::vector<FsEntry> result;
  result.reserve(entries.size());
  for (const auto& entry : entries) {
    // The path is joined from the raw name and then decoded, so an ill-formed byte shows as U+FFFD
    // in both fields.
    result.push_back(FsEntry{support::decode_lossy(entry.name),
                             support::decode_lossy(support::join_path(path, entry.name)),
                             entry.kind == support::EntryKind::folder});
  }
  return result;
}

Result<std::string> read_text_file(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return failed("stat failed: ", errno);
  // Refuses an oversized regular file before it is opened; other kinds are turned away after the
  // open.
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > MAX_DOCUMENT_BYTES) {
    return too_large(static_cast<std::uint64_t>(status.st_size));
  }
  const support::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return failed("read failed: ", errno);
  // The path may lead to another file since the stat, so the kind is judged again on the
  // descriptor actually read.
  if (::fstat(fd.get(), &status) != 0) return failed("read failed: ", errno);
  if (S_ISDIR(status.st_mode)) return failed("read failed: ", EISDIR);
  if (!S_ISREG(status.st_mode)) return failed("read failed: ", EINVAL);
  // The cap holds during the read too, which catches a file that has grown past the limit since
  // its size was taken.
  support::CappedRead read = support::read_capped(fd.get(), MAX_DOCUMENT_BYTES);
  if (const auto* failure = std::get_if<support::ReadFailed>(&read)) {
    return failed("read failed: ", failure->error_number);
  }
  if (const auto* large = std::get_if<support::ReadTooLarge>(&read)) return too_large(large->size);
  return support::decode_lossy(std::get<std::string>(read));
}

Status write_text_file(const std::string& path, std::string_view content) {
  // Writes in place: an existing file is emptied by the open itself, before any content goes out.
  // A FIFO without a reader fails here at once instead of waiting for one.
  const support::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd) return failed("write failed: ", errno);
  if (int error = support::write_all(fd.get(), content, kWriteLimit)) return failed("write failed: ", error);
  return ok_status();
}

std::string home_dir() {
  // HOME wins over USERPROFILE; a variable that is unset or not well-formed UTF-8 is passed over,
  // and "/" is the last resort.
  for (const char* name : {"HOME", "USERPROFILE"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && support::is_valid_utf8(value)) return value;
  }
  return "/";
}

}  // namespace app_lib::fs
