// Opening a path that was checked as canonical without following any symbolic link: a link met on
// the way means the tree changed since the check, and the open fails with ELOOP instead of
// reaching wherever the link leads.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/unique_fd.hpp"

namespace app_lib::support {

// Opens the absolute `path` with `flags` (and `mode` when creating), no link followed in any
// component, the last one included. An invalid holder on failure, errno set.
UniqueFd open_without_links(const std::string& path, int flags, mode_t mode = 0);

// The same open as a walk of the components, each opened beneath the one before with O_NOFOLLOW:
// what open_without_links does on kernels without openat2.
UniqueFd open_by_components(const std::string& path, int flags, mode_t mode = 0);

// The folder of a path, opened for use with the *at calls (O_PATH, no link followed), and the
// path's last component.
struct OpenedParent {
  UniqueFd folder;  // invalid on failure
  std::string name;
  int error = 0;
};
OpenedParent open_parent_without_links(const std::string& path);

}  // namespace app_lib::support
