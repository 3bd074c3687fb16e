/*
 * Loops over write and read until the whole job is done, since either call may handle only part of
 * the bytes or be interrupted by a signal. Failures come back as values, never as exceptions of
 * their own.
 */
#include "core/fd_io.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace app_lib::support {

int write_all(int fd, std::string_view bytes, std::chrono::milliseconds wait) {
  // One deadline for the whole call: partial progress does not extend it.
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
    // Checked only after a write was refused, so even NO_WAIT gets one attempt.
    if (left.count() <= 0) return EAGAIN;
    pollfd wanted{fd, POLLOUT, 0};
    // A timeout or a signal falls through to another write; the deadline check above then ends the
    // loop.
    if (poll(&wanted, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return errno;
  }
  return 0;
}

CappedReadInto read_capped_into(int fd, std::uint64_t limit, std::string& buffer) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return ReadFailed{errno};
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > limit) return ReadTooLarge{size};
  const std::uint64_t most = limit + 1;  // one byte over tells a grown file
  constexpr std::uint64_t kLeast = 4096;   // room for a descriptor that tells no size
  // One byte more than the size lets the read that meets the end fit without growing. A 10-byte
  // file under a large limit gets 4096 bytes.
  const auto room = static_cast<std::size_t>(std::min(most, std::max(size + 1, kLeast)));
  if (buffer.size() < room) buffer.resize(room);
  std::size_t filled = 0;
  while (filled < most) {
    // Doubles the buffer, but never beyond limit + 1.
    if (filled == buffer.size()) buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(most, 2 * filled)));
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), most) - filled);
    const ssize_t got = ::read(fd, buffer.data() + filled, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadFailed{errno};
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > limit) {
    // Asks for the size again, as the first answer was within the limit.
    if (::fstat(fd, &status) == 0 && static_cast<std::uint64_t>(status.st_size) > limit) {
      return ReadTooLarge{static_cast<std::uint64_t>(status.st_size)};
    }
    return ReadTooLarge{filled};
  }
  return filled;
}

CappedRead read_capped(int fd, std::uint64_t limit) {
  std::string bytes;
  CappedReadInto read = read_capped_into(fd, limit, bytes);
  if (const auto* failure = std::get_if<ReadFailed>(&read)) return *failure;
  if (const auto* large = std::get_if<ReadTooLarge>(&read)) return *large;
  // The buffer may be longer than what was read, so the surplus is cut off.
  bytes.resize(std::get<std::size_t>(read));
  return bytes;
}

}  // namespace app_lib::support
