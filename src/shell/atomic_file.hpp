// Files the shell keeps (stores, window state): read whole, written atomically.
#pragma once

#include <optional>
#include <string>

#include "core/result.hpp"

namespace app_lib::shell {

// The file's bytes; none when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

// Writes `text` to a temporary file beside `path`, flushes it to disk and renames it over `path`;
// creates the folder first. A failure leaves the old file as it was.
Status write_file_atomically(const std::string& path, const std::string& text);

}  // namespace app_lib::shell
