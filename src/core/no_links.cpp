/*
 * Opens paths while refusing symbolic links in every component, not just the last. The kernel does
 * it in one openat2 call; where that call does not exist, the path is walked one folder at a time,
 * each opened relative to the one before. Failures leave the reason in errno, with ELOOP standing
 * for a link.
 */
#include "core/no_links.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/temp_file.hpp"

namespace app_lib::support {

UniqueFd open_by_components(const std::string& path, int flags, mode_t mode) {
  UniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return folder;
  std::string_view rest(path);
  while (true) {
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    const std::size_t slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    // Trailing slashes do not make another component: in "/a/b/" the last one is "b".
    const bool last = slash == std::string_view::npos || rest.find_first_not_of('/', slash) == std::string_view::npos;
    if (last) {
      // Nothing is left to name, as for "/", so the folder reached is opened itself.
      if (part.empty()) return UniqueFd(::openat(folder.get(), ".", flags | O_CLOEXEC, mode));
      UniqueFd fd(::openat(folder.get(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
      // O_NOFOLLOW answers ELOOP for a link at the end, except where O_PATH opens the link itself
      // or O_DIRECTORY finds it no folder first.
      const int error = errno;
      struct stat status {};
      if ((fd.valid() ? (flags & O_PATH) != 0 : error == ENOTDIR) &&
          ::fstatat(folder.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
        errno = ELOOP;
        return UniqueFd();
      }
      // The fstatat above may have overwritten errno; the caller needs the one from openat.
      errno = error;
      return fd;
    }
    // O_PATH with O_NOFOLLOW opens a link itself instead of failing, so the fstat below can tell a
    // link from a plain file.
    UniqueFd next(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return next;
    struct stat status {};
    if (::fstat(next.get(), &status) != 0) return UniqueFd();
    if (!S_ISDIR(status.st_mode)) {
      errno = S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR;
      return UniqueFd();
    }
    folder = std::move(next);
    rest.remove_prefix(slash);
  }
}

UniqueFd open_without_links(const std::string& path, int flags, mode_t mode) {
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  // openat2 rejects a mode given without a creating flag, where open would ignore it.
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0) return UniqueFd(static_cast<int>(fd));
  // Only a missing system call leads to the fallback; other errors are the answer.
  if (errno != ENOSYS) return UniqueFd();
  return open_by_components(path, flags, mode);
}

OpenedParent open_parent_without_links(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  OpenedParent parent{UniqueFd(), slash == std::string::npos ? path : path.substr(slash + 1), 0};
  parent.folder = open_without_links(folder_of(path), O_PATH | O_DIRECTORY);
  // Saved at once, before a later call can change errno.
  if (!parent.folder) parent.error = errno;
  return parent;
}

}  // namespace app_lib::support
