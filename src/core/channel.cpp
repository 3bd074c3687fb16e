/*
 * Reads the channel number out of a reference string, and words the error for a value that is not
 * one.
 */
#include "core/channel.hpp"

#include <charconv>

namespace app_lib {

std::optional<std::uint32_t> parse_channel_reference(std::string_view text) {
  constexpr std::string_view kPrefix = "__CHANNEL__:";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  const std::string_view digits = text.substr(kPrefix.size());
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t id = 0;
  const auto [end, code] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // A number beyond 32 bits, such as 4294967296, is refused here rather than wrapped. Leading
  // zeros pass: "__CHANNEL__:007" is channel 7.
  if (code != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

std::string channel_error(std::string_view value) {
  std::string text = "invalid channel value `";
  text.append(value).append("`, expected a string in the `__CHANNEL__:ID` format");
  return text;
}

}  // namespace app_lib
