/*
 * Writes in a loop, dropping the bytes taken each round, and waits in poll only when the
 * descriptor takes no more. One deadline set at the start covers all waits, so partial progress
 * does not extend it.
 */
#include "fs/fd_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "lib/support/system_error.hpp"

namespace app_lib::fs {

Status write_all(int fd, std::string_view bytes, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return Error{support::system_error_text(errno)};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Error{support::system_error_text(EAGAIN)};
    pollfd wanted{fd, POLLOUT, 0};
    // A timeout or a signal goes round again: the write is retried before the time left is checked
    // anew.
    if (poll(&wanted, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      return Error{support::system_error_text(errno)};
    }
  }
  return ok_status();
}

}  // namespace app_lib::fs
