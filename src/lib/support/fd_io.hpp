// Writing a whole buffer to a descriptor that may be a terminal, a FIFO or a device, never waiting
// without bound.
#pragma once

#include <chrono>
#include <string_view>

namespace app_lib::support {

// A write that gives up as soon as the descriptor takes no more.
inline constexpr std::chrono::milliseconds NO_WAIT{0};

// Writes every byte. Whenever a non-blocking descriptor takes no more, waits for it, at most `wait`
// in all. Answers 0 or the error number (EAGAIN when the wait runs out).
int write_all(int fd, std::string_view bytes, std::chrono::milliseconds wait);

}  // namespace app_lib::support
