/*
 * Validates UTF-8, decodes it with replacement characters and counts UTF-16 units. Validation and
 * decoding share one loop shape: `ascii_run` skips plain bytes, then `sequence_length` judges the
 * sequence that follows. A malformed sequence ends validation, while decoding replaces it and goes
 * on.
 */
#include "lib/support/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace app_lib::support {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `pos`, or 0 with `subpart` set to the length of the maximal
// subpart (at least 1) that has to be replaced.
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& subpart) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(pos);
  subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    // Only the second byte has a narrowed range. E0 needs A0 or more and F0 needs 90 or more,
    // which rules out overlong forms; ED stops at 9F to exclude surrogates, and F4 at 8F to stay
    // within U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Reached by stray continuation bytes, C0, C1 and F5 to FF; `subpart` is still 1, so just that
    // byte is replaced.
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (pos + k >= s.size()) return 0;
    const std::uint8_t b = byte(pos + k);
    const std::uint8_t lo = k == 1 ? low : 0x80;
    const std::uint8_t hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) return 0;
    // Counts the bytes accepted so far. For E2 82 at the end of the text it reaches 2, so both
    // bytes become one replacement character.
    subpart = k + 1;
  }
  return need + 1;
}

// Length of the run of ASCII bytes at `pos`, checked eight bytes at a time.
std::size_t ascii_run(std::string_view s, std::size_t pos) {
  const std::size_t start = pos;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (pos + 8 <= s.size()) {
    std::uint64_t word = 0;
    // Copying with memcpy allows any alignment of `pos`.
    std::memcpy(&word, s.data() + pos, 8);
    // The word may still begin with ASCII bytes; the byte loop below counts those.
    if ((word & kHighBits) != 0) break;
    pos += 8;
  }
  while (pos < s.size() && static_cast<std::uint8_t>(s[pos]) < 0x80) ++pos;
  return pos - start;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  std::size_t subpart = 0;
  while (pos < bytes.size()) {
    pos += ascii_run(bytes, pos);
    if (pos == bytes.size()) break;
    const std::size_t len = sequence_length(bytes, pos, subpart);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::string decode_lossy(std::string_view bytes) {
  std::string out;
  // Only a first estimate: a replacement takes three bytes, so a lone FF grows from one byte to
  // three.
  out.reserve(bytes.size());
  std::size_t pos = 0;
  std::size_t subpart = 0;
  while (pos < bytes.size()) {
    const std::size_t ascii = ascii_run(bytes, pos);
    out.append(bytes, pos, ascii);
    pos += ascii;
    if (pos == bytes.size()) break;
    const std::size_t len = sequence_length(bytes, pos, subpart);
    if (len == 0) {
      out += kReplacement;
      pos += subpart;
    } else {
      out.append(bytes, pos, len);
      pos += len;
    }
  }
  return out;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    // Continuation bytes add nothing, and a lead of F0 or more adds 2 for a surrogate pair. A
    // one-byte, a three-byte and a four-byte character give 1 + 1 + 2 = 4.
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace app_lib::support
