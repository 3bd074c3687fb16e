#include "pty/utf8_carry.hpp"

#include <algorithm>
#include <cstdint>

#include "core/utf8.hpp"

namespace app_lib::pty {
namespace {

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The full length of a sequence started by this lead byte, or 0 when it cannot start one.
std::size_t sequence_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the byte may follow the lead byte as the second byte of a well-formed sequence.
bool valid_second(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return is_continuation(second);
  }
}

}  // namespace

std::size_t unfinished_utf8_tail(std::string_view bytes) {
  const std::size_t limit = std::min<std::size_t>(3, bytes.size());
  for (std::size_t k = 1; k <= limit; ++k) {
    const auto byte = static_cast<std::uint8_t>(bytes[bytes.size() - k]);
    if (is_continuation(byte)) continue;
    const std::size_t length = sequence_length(byte);
    if (length <= k) return 0;
    const std::string_view tail = bytes.substr(bytes.size() - k);
    if (k >= 2 && !valid_second(byte, static_cast<std::uint8_t>(tail[1]))) return 0;
    return k;
  }
  return 0;
}

std::string Utf8Carry::decode(std::string_view read) {
  tail_.append(read);
  const std::size_t keep = unfinished_utf8_tail(tail_);
  std::string text = support::decode_lossy(std::string_view(tail_).substr(0, tail_.size() - keep));
  tail_.erase(0, tail_.size() - keep);
  return text;
}

std::string Utf8Carry::finish() {
  std::string text = support::decode_lossy(tail_);
  tail_.clear();
  return text;
}

}  // namespace app_lib::pty
