#include "core/fd_io.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    if (left.count() <= 0) return EAGAIN;
    pollfd wanted{fd, POLLOUT, 0};
    if (poll(&wanted, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return errno;
  }
  return 0;
}

CappedRead read_capped(int fd, std::uint64_t limit) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return ReadFailed{errno};
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > limit) return ReadTooLarge{size};
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  const std::uint64_t most = limit + 1;  // one byte over tells a grown file
  char chunk[1 << 16];                   // left unfilled: the reads write it
  while (bytes.size() < most) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, most - bytes.size()));
    const ssize_t got = ::read(fd, chunk, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadFailed{errno};
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  if (bytes.size() > limit) {
    if (::fstat(fd, &status) == 0 && static_cast<std::uint64_t>(status.st_size) > limit) {
      return ReadTooLarge{static_cast<std::uint64_t>(status.st_size)};
    }
    return ReadTooLarge{bytes.size()};
  }
  return bytes;
}

}  // namespace app_lib::support
