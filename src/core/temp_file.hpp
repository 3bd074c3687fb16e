// A new temporary file beside a target, for writes that rename it over the target afterwards.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/unique_fd.hpp"

namespace app_lib::support {

struct TempFile {
  std::string path;
  UniqueFd fd;
  int error = 0;  // the error number of the last attempt when no file could be made
};

// Creates a new hidden file in the target's folder, opened for writing, with `mode` less the
// process mask. Its name has a fixed length whatever the target's (a name near the system's
// limit still gets one) and carries no document extension.
TempFile create_temp_beside(const std::string& target, mode_t mode);

// The folder part of `path` ("." for a bare name, "/" for a name at the root).
std::string folder_of(const std::string& path);

}  // namespace app_lib::support
