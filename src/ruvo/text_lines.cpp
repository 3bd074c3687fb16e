/*
 * Finds single lines of a text on demand by searching for the newlines around a position. A lookup
 * by position counts the newlines since the last known line start and moves that start forward, so
 * ascending lookups do not recount earlier lines. Stepping to a neighbouring line works only from
 * the line passed in and leaves that remembered start alone.
 */
#include "ruvo/text_lines.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace app_lib::ruvo {

std::size_t count_newlines(std::string_view text) {
  const char* data = text.data();
  std::size_t count = 0;
  std::size_t pos = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, each lane counting its newlines (a match is -1) for up to 255 blocks
  // before the lanes are summed.
  const __m128i newline = _mm_set1_epi8('\n');
  while (pos + 16 <= text.size()) {
    __m128i lanes = _mm_setzero_si128();
    // A lane is one unsigned byte and gains at most 1 per block, so a 256th block could wrap it to
    // 0.
    for (int blocks = 0; blocks < 255 && pos + 16 <= text.size(); ++blocks, pos += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, newline));
    }
    // Adds the eight lanes of each half into one sum, at most 8 * 255 = 2040, so reading the low
    // 32 bits of each half loses nothing.
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; pos < text.size(); ++pos) count += data[pos] == '\n' ? 1 : 0;
  return count;
}

TextLine TextLines::starting(std::size_t index, std::size_t start) const {
  TextLine line{index, start, text_.size(), text_.size()};
  const void* newline = std::memchr(text_.data() + start, '\n', text_.size() - start);
  if (newline != nullptr) {
    line.end = static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data());
    line.next = line.end + 1;
    // The check against `start` keeps an empty line from looking at the byte before it. For
    // "ab\r\n" at 0, `next` is 4 and `end` goes from 3 to 2.
    if (line.end > start && text_[line.end - 1] == '\r') --line.end;
  }
  return line;
}

std::optional<TextLine> TextLines::at(std::size_t pos) {
  if (pos >= text_.size()) return std::nullopt;
  if (pos < known_start_) {  // asked out of order: counted again from the start
    known_start_ = 0;
    known_index_ = 0;
  }
  // Byte `pos` itself is left out, so a "\n" there belongs to the line it ends. For "a\nb\nc" and
  // `pos` 4, two newlines are counted, the last at 3, giving index 2 and start 4.
  const std::string_view between = text_.substr(known_start_, pos - known_start_);
  const std::size_t newlines = count_newlines(between);
  if (newlines > 0) {
    const auto* last = static_cast<const char*>(memrchr(between.data(), '\n', between.size()));
    known_start_ = static_cast<std::size_t>(last - text_.data()) + 1;
    known_index_ += newlines;
  }
  return starting(known_index_, known_start_);
}

std::optional<TextLine> TextLines::first() const {
  if (text_.empty()) return std::nullopt;
  return starting(0, 0);
}

std::optional<TextLine> TextLines::after(const TextLine& line) const {
  // After a final "\n", `next` equals the text's size, so no empty line follows.
  if (line.next >= text_.size()) return std::nullopt;
  return starting(line.index + 1, line.next);
}

TextLine TextLines::before(const TextLine& line) const {
  const std::size_t newline = line.start - 1;  // the "\n" that ends the line before
  // Searches only the bytes before that "\n", so it finds the one ending the line before the
  // previous, or none when the previous line is the first.
  const auto* last = static_cast<const char*>(memrchr(text_.data(), '\n', newline));
  const std::size_t start = last == nullptr ? 0 : static_cast<std::size_t>(last - text_.data()) + 1;
  TextLine previous{line.index - 1, start, newline, line.start};
  if (newline > start && text_[newline - 1] == '\r') --previous.end;
  return previous;
}

}  // namespace app_lib::ruvo
