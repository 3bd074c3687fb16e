// Listing, reading and writing files directly, without the workspace's checks.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace app_lib::fs {

// Folders left out of a listing (only folders; a file of such a name is listed).
inline constexpr std::array<std::string_view, 5> LIST_SKIPPED_DIR_NAMES = {".git", "dist", "target", ".angular",
                                                                           "node_modules"};

struct FsEntry {
  std::string name;  // valid UTF-8
  std::string path;  // valid UTF-8
  bool is_dir;       // the entry itself, links not followed
};

// The entries of one folder: folders first, then the rest, each by lower-cased name; names alike
// after lower-casing keep the order the system gave. Error: "read_dir failed: " + system text.
Result<std::vector<FsEntry>> list_dir(const std::string& path);

// A file of at most MAX_DOCUMENT_BYTES as text, invalid UTF-8 replaced. Opens without blocking and
// refuses anything but a regular file. Errors: "stat failed: …", "file too large (N bytes, limit
// 2097152)", "read failed: …".
Result<std::string> read_text_file(const std::string& path);

// Creates or truncates the file and writes the bytes, never blocking on a FIFO or device.
// Error: "write failed: " + system text.
Status write_text_file(const std::string& path, std::string_view content);

// HOME when set and valid UTF-8, else USERPROFILE likewise, else "/".
std::string home_dir();

}  // namespace app_lib::fs
