#include "ruvo/search_needle.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/support/unicode_case.hpp"
#include "ruvo/regex_case.hpp"
#include "ruvo/regex_dialect.hpp"

namespace app_lib::ruvo {
namespace {

bool is_letter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

// How common a byte is in the texts searched, higher for more common: blanks and frequent letters
// first, bytes of CJK and accented text next, digits, punctuation and control characters last.
int commonness(unsigned char b) {
  if (b == ' ') return 255;
  if (b >= 'A' && b <= 'Z') return 60;
  if (b >= 'a' && b <= 'z') {
    if (std::strchr("etaoinsrhldcu", b) != nullptr) return 200;
    if (std::strchr("mfpgwyb", b) != nullptr) return 150;
    if (std::strchr("vk", b) != nullptr) return 100;
    return 60;  // x, j, q, z
  }
  if (b >= '0' && b <= '9') return 80;
  if (b >= 0xC2 && b <= 0xEF) return 120;  // lead bytes of accented and CJK characters
  if (b >= 0x80 && b <= 0xBF) return 90;   // continuation bytes
  if (b == '.' || b == ',' || b == '-' || b == '\'' || b == '"' || b == '\t') return 70;
  return 30;
}

// The longest part of `literal` (whole characters) that can be compared byte by byte when case is
// ignored.
std::string_view foldable_part(std::string_view literal) {
  std::string_view best;
  std::size_t start = 0;
  for (std::size_t i = 0; i < literal.size();) {
    const std::size_t length = next_char_length(literal, i);
    const auto lead = static_cast<unsigned char>(literal[i]);
    bool usable = false;
    if (lead < 0x80) {
      usable = !is_letter(lead) || folds_within_ascii(static_cast<char>(lead));
    } else {
      char32_t c = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
      for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(literal[i + k]) & 0x3F);
      usable = support::simple_case_class(c).empty();
    }
    i += length;
    if (!usable) start = i;
    if (i - start > best.size()) best = literal.substr(start, i - start);
  }
  return best;
}

}  // namespace

std::optional<NeedleScan> NeedleScan::make(std::string_view literal, bool ignore_case) {
  const std::string_view part = ignore_case ? foldable_part(literal) : literal;
  if (part.size() < 2) return std::nullopt;
  NeedleScan needle;
  needle.folded_.assign(part);
  needle.masks_.assign(part.size(), '\0');
  if (ignore_case) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (!is_letter(static_cast<unsigned char>(part[i]))) continue;
      needle.masks_[i] = 0x20;
      needle.folded_[i] = static_cast<char>(part[i] | 0x20);
      needle.folds_ = true;
    }
  }
  const auto rank = [&](std::size_t i) {
    const auto b = static_cast<unsigned char>(needle.folded_[i]);
    return commonness(b) + (needle.masks_[i] != 0 ? commonness(b ^ 0x20) : 0);
  };
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < part.size(); ++i) {
    if (rank(i) < rank(rarest)) rarest = i;
  }
  // A second byte of another value tells more than the same one again.
  const auto second_rank = [&](std::size_t i) {
    return rank(i) + (needle.folded_[i] == needle.folded_[rarest] ? 100 : 0);
  };
  std::size_t next = rarest == 0 ? 1 : 0;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (i != rarest && second_rank(i) < second_rank(next)) next = i;
  }
  needle.first_ = rarest;
  needle.second_ = next;
  return needle;
}

bool NeedleScan::at(const char* text) const {
  if (!folds_) return std::memcmp(text, folded_.data(), folded_.size()) == 0;
  for (std::size_t i = 0; i < folded_.size(); ++i) {
    if ((text[i] | masks_[i]) != folded_[i]) return false;
  }
  return true;
}

std::size_t NeedleScan::find(std::string_view text, std::size_t from) const {
  const std::size_t length = folded_.size();
  if (from > text.size() || text.size() - from < length) return std::string_view::npos;
  const std::size_t last = text.size() - length;  // the last place a needle can start
  const char* data = text.data();
  std::size_t pos = from;
#if defined(__SSE2__)
  const __m128i byte1 = _mm_set1_epi8(folded_[first_]);
  const __m128i mask1 = _mm_set1_epi8(masks_[first_]);
  const __m128i byte2 = _mm_set1_epi8(folded_[second_]);
  const __m128i mask2 = _mm_set1_epi8(masks_[second_]);
  // Sixteen starts at a time: the two bytes of each compared at once.
  for (; pos <= last && last - pos >= 15; pos += 16) {
    const __m128i at1 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + first_)), mask1);
    const __m128i at2 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + second_)), mask2);
    auto hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(at1, byte1), _mm_cmpeq_epi8(at2, byte2))));
    while (hits != 0) {
      const std::size_t start = pos + static_cast<std::size_t>(__builtin_ctz(hits));
      if (at(data + start)) return start;
      hits &= hits - 1;
    }
  }
#endif
  for (; pos <= last; ++pos) {
    if ((data[pos + first_] | masks_[first_]) == folded_[first_] &&
        (data[pos + second_] | masks_[second_]) == folded_[second_] && at(data + pos)) {
      return pos;
    }
  }
  return std::string_view::npos;
}

}  // namespace app_lib::ruvo
