/*
 * Writes a whole buffer through repeated writes, polling when the descriptor is full. The deadline
 * is fixed once on entry, so partial progress does not extend it.
 */
#include "lib/support/fd_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace app_lib::support {

int write_all(int fd, std::string_view bytes, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return errno;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With NO_WAIT this returns at the first EAGAIN, without polling.
    if (left.count() <= 0) return EAGAIN;
    pollfd wanted{fd, POLLOUT, 0};
    // A timeout or an interrupted poll goes round again, for one more write before giving up.
    if (poll(&wanted, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace app_lib::support
