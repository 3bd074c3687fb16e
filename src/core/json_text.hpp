// JSON text written by hand, for large answers of a fixed shape: the same text as the compact dump
// of the same value, without building the value first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app_lib {

// Appends `text` (well-formed UTF-8) as a JSON string: quotes, backslashes and control characters
// escaped as the dump escapes them, everything else as it is.
void append_json_string(std::string& out, std::string_view text);

void append_json_number(std::string& out, std::uint64_t number);

}  // namespace app_lib
