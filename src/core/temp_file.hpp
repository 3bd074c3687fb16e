// A new temporary file beside a target, for writes that rename it over the target afterwards.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/unique_fd.hpp"

namespace app_lib::support {

struct TempFile {
  std::string path;  // the folder's path joined with `name`
  std::string name;  // the bare name within the folder
  UniqueFd fd;       // holds an exclusive advisory lock (flock) on the file until it is closed
  int error = 0;     // the error number of the last attempt when no file could be made
};

// Creates a new hidden file in the folder open at `folder` (whose path is `folder_path`), opened for
// writing, with `mode` less the process mask, and locked while the holder keeps it open: keep it
// open until it has been renamed. Its name has a fixed length whatever the target's (a name near
// the system's limit still gets one) and carries no document extension. Leftovers of this naming in
// the folder that no one holds locked (a save killed part way) are removed first.
TempFile create_temp_in(int folder, const std::string& folder_path, mode_t mode);

// The same in the target's folder, opened by its path.
TempFile create_temp_beside(const std::string& target, mode_t mode);

// True for a name this module gives its temporary files.
bool is_temp_name(std::string_view name);

// The folder part of `path` ("." for a bare name, "/" for a name at the root).
std::string folder_of(const std::string& path);

}  // namespace app_lib::support
