// Files the shell keeps (stores, window state): read whole, written atomically.
#pragma once

#include <cerrno>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace app_lib::shell {

// What reading a kept file found: its bytes, or the error number (ENOENT: there is no file).
struct FileRead {
  std::optional<std::string> text;
  int error = 0;
  bool missing() const { return !text && error == ENOENT; }
};

// Reads the file without ever waiting: it is opened non-blocking, and only a regular file is read
// (a FIFO, a device or a folder in its place cannot be read: EINVAL, or EISDIR for a folder).
FileRead read_whole_file(const std::string& path);

// Writes `text` to a temporary file beside `path` (a short name of its own, so any name that fits
// the folder can be written), flushes it to disk and renames it over `path`; creates the folder
// first. Where `path` is a symbolic link, the file it names is written so, and the link stays. A
// failure leaves the old file as it was.
Status write_file_atomically(const std::string& path, const std::string& text);

}  // namespace app_lib::shell
