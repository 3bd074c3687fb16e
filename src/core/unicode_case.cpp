/*
 * Lower-cases pure ASCII text byte by byte and sends anything else through ICU's UTF-16 string and
 * back.
 */
#include "core/unicode_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace app_lib::support {

std::string to_lower(std::string_view text) {
  bool ascii = true;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  std::string out;
  if (ascii) {
    out.reserve(text.size());
    for (const char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return out;
  }
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  unicode.toUTF8String(out);
  return out;
}

}  // namespace app_lib::support
