// Output text of a terminal, read by read: a character whose bytes are split between two reads is
// joined instead of becoming two replacement characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app_lib::pty {

// The length (0 to 3) of the unfinished UTF-8 character at the end of the bytes: a valid start of a
// multi-byte sequence that lacks its last bytes. Anything else at the end counts as finished.
std::size_t unfinished_utf8_tail(std::string_view bytes);

class Utf8Carry {
 public:
  // The text of this read: the carried bytes and the read, without an unfinished last character,
  // which waits for the next read. Invalid bytes become U+FFFD.
  std::string decode(std::string_view read);
  // The text of what is still carried once the output has ended (U+FFFD or nothing).
  std::string finish();

 private:
  std::string tail_;
};

}  // namespace app_lib::pty
