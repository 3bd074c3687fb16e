// Writing to a descriptor that may be a terminal, a FIFO or a device without ever waiting unbounded.
#pragma once

#include <chrono>
#include <string_view>

#include "lib/support/result.hpp"

namespace app_lib::fs {

// Writes every byte to a non-blocking descriptor, waiting at most `limit` in all for it to take
// more. The error is the system error text ("Resource temporarily unavailable (os error 11)" when
// the time runs out).
Status write_all(int fd, std::string_view bytes, std::chrono::milliseconds limit);

}  // namespace app_lib::fs
