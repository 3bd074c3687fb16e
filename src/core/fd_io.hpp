// Whole reads and writes on descriptors: a file read under a size limit, and a buffer written to a
// descriptor that may be a terminal, a FIFO or a device without ever waiting unbounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace app_lib::support {

// A write that gives up as soon as the descriptor takes no more.
inline constexpr std::chrono::milliseconds NO_WAIT{0};

// Writes every byte. Whenever a non-blocking descriptor takes no more, waits for it, at most `wait`
// in all. Answers 0 or the error number (EAGAIN when the wait runs out).
int write_all(int fd, std::string_view bytes, std::chrono::milliseconds wait);

// A file over the limit: its size, or the bytes seen when it grew and its new size cannot be had.
struct ReadTooLarge {
  std::uint64_t size;
};
struct ReadFailed {
  int error_number;
};
using CappedRead = std::variant<std::string, ReadTooLarge, ReadFailed>;

// Every byte of an opened file of at most `limit` bytes. The size is the descriptor's own, so no more
// room is taken than the file holds, and no more than `limit` + 1 bytes are ever read: a file that
// grows meanwhile is still refused. Callers turn the failures into their own texts.
CappedRead read_capped(int fd, std::uint64_t limit);

// The same read into the first bytes of `buffer`, whose memory is kept from one read to the next
// (it only grows, and may hold more than was read): answers the number of bytes read.
using CappedReadInto = std::variant<std::size_t, ReadTooLarge, ReadFailed>;
CappedReadInto read_capped_into(int fd, std::uint64_t limit, std::string& buffer);

}  // namespace app_lib::support
