// UTF-8 checks and the one lossy decoder of the backend.
#pragma once

#include <string>
#include <string_view>

namespace app_lib::support {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Well-formed UTF-8 of the bytes: every maximal subpart of an ill-formed sequence becomes one U+FFFD.
std::string decode_lossy(std::string_view bytes);

// The number of UTF-16 code units of well-formed UTF-8 text.
std::size_t utf16_length(std::string_view text);

}  // namespace app_lib::support
