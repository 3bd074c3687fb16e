#include "core/utf8.hpp"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (pos + k >= s.size()) return 0;
    const std::uint8_t b = byte(pos + k);
    const std::uint8_t lo = k == 1 ? low : 0x80;
    const std::uint8_t hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) return 0;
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
    std::memcpy(&word, s.data() + pos, 8);
    if ((word & kHighBits) != 0) break;
    pos += 8;
  }
  while (pos < s.size() && static_cast<std::uint8_t>(s[pos]) < 0x80) ++pos;
  return pos - start;
}

// The same check as the scalar loop, 32 bytes at a time (the lookup method: three table lookups
// on the nibbles of each byte and the one before it classify every two-byte window, and a
// separate test finds the third and fourth bytes of longer sequences). Ill-formed input is found
// wherever it lies, including a sequence cut off at the end.
#if defined(__x86_64__) && defined(__GNUC__)
#define RUVO_UTF8_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")

constexpr std::uint8_t kTooShort = 1 << 0;   // lead or ASCII, then a continuation missing
constexpr std::uint8_t kTooLong = 1 << 1;    // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 90..BF and F5..FF leads
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0, C1 leads
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;  // F0 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;   // two continuations in a row
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__m256i lookup16(__m256i index, const std::uint8_t (&table)[16]) {
  const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
  return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(half), index);
}

// `input` shifted by `n` bytes towards the end, the first `n` bytes taken from the end of `prev`.
template <int N>
__m256i previous(__m256i input, __m256i prev) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - N);
}

__m256i high_nibbles(__m256i v) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F)); }

class Avx2Validator {
 public:
  Avx2Validator() : error_(_mm256_setzero_si256()), incomplete_(error_), prev_(error_) {}
  void add(__m256i input) {
    if (_mm256_movemask_epi8(input) == 0) {
      error_ = _mm256_or_si256(error_, incomplete_);  // a sequence cut off by ASCII
    } else {
      error_ = _mm256_or_si256(error_, check(input));
      // Leads in the last three bytes that need more bytes than remain in the block.
      const __m256i max_value = _mm256_setr_epi8(
          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
          -1, -1, static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
      incomplete_ = _mm256_subs_epu8(input, max_value);
    }
    prev_ = input;
  }
  bool valid() const {
    const __m256i all = _mm256_or_si256(error_, incomplete_);
    return _mm256_testz_si256(all, all) != 0;
  }

 private:
  __m256i check(__m256i input) const {
    // Indexed by the high nibble of the byte before, its low nibble, and the byte's high nibble;
    // a bit set in all three is a fault of that pair.
    constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
    // clang-format off
    static constexpr std::uint8_t kByte1High[16] = {
        kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // 0_______
        kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                      // 10______
        kTooShort | kOverlong2,                                                          // 1100____
        kTooShort,                                                                       // 1101____
        kTooShort | kOverlong3 | kSurrogate,                                             // 1110____
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};                             // 1111____
    static constexpr std::uint8_t kByte1Low[16] = {
        kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // ____0000
        kCarry | kOverlong2,                            // ____0001
        kCarry, kCarry,                                 // ____001_
        kCarry | kTooLarge,                             // ____0100
        kLarge, kLarge, kLarge,                         // ____0101 to ____0111
        kLarge, kLarge, kLarge, kLarge, kLarge,         // ____1000 to ____1100
        kLarge | kSurrogate,                            // ____1101
        kLarge, kLarge};                                // ____111_
    static constexpr std::uint8_t kByte2High[16] = {
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,  // 0_______
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,             // 1000____
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                              // 1001____
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                              // 101_____
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooShort, kTooShort, kTooShort, kTooShort};                                             // 11______
    // clang-format on
    const __m256i prev1 = previous<1>(input, prev_);
    const __m256i special =
        _mm256_and_si256(_mm256_and_si256(lookup16(high_nibbles(prev1), kByte1High),
                                          lookup16(_mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)), kByte1Low)),
                         lookup16(high_nibbles(input), kByte2High));
    // Bytes two after a lead of three or more, or three after a lead of four, must continue it;
    // exactly those continuations are the ones that follow another continuation.
    const __m256i third = _mm256_subs_epu8(previous<2>(input, prev_), _mm256_set1_epi8(0xE0 - 0x80));
    const __m256i fourth =
        _mm256_subs_epu8(previous<3>(input, prev_), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i must_continue =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_xor_si256(must_continue, special);
  }

  __m256i error_;
  __m256i incomplete_;
  __m256i prev_;
};

bool is_valid_utf8_avx2(std::string_view bytes) {
  Avx2Validator validator;
  const char* data = bytes.data();
  std::size_t pos = 0;
  for (; pos + 32 <= bytes.size(); pos += 32) {
    validator.add(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos)));
  }
  if (pos < bytes.size()) {
    alignas(32) char tail[32] = {};  // zero padding reads as ASCII
    std::memcpy(tail, data + pos, bytes.size() - pos);
    validator.add(_mm256_load_si256(reinterpret_cast<const __m256i*>(tail)));
  }
  return validator.valid();
}
#pragma GCC pop_options

// Also right when asked during static initialisation, before the run-time's own processor check.
bool has_avx2() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return supported;
}
#endif

bool is_valid_utf8_scalar(std::string_view bytes) {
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

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
#ifdef RUVO_UTF8_AVX2
  if (has_avx2()) return is_valid_utf8_avx2(bytes);
#endif
  return is_valid_utf8_scalar(bytes);
}

std::string decode_lossy(std::string_view bytes) {
  std::string out;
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
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace app_lib::support
