/*
 * Expands a template in one pass from left to right; group text goes straight to the output and is
 * not scanned again, so a "$" inside it stays literal.
 */
#include "ruvo/search_template.hpp"

namespace app_lib::ruvo {
namespace {

// Bytes of a multi-byte UTF-8 character fail these ranges, so such a character ends a name.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

void expand_template(std::string_view replacement, const GroupLookup& group, std::string& out) {
  std::size_t pos = 0;
  while (pos < replacement.size()) {
    const std::size_t dollar = replacement.find('$', pos);
    if (dollar == std::string_view::npos) {
      out.append(replacement.substr(pos));
      return;
    }
    out.append(replacement.substr(pos, dollar - pos));
    const std::size_t after = dollar + 1;
    // The branches that emit a lone "$" keep this position, so the next round copies what follows.
    pos = after;
    if (after >= replacement.size()) {
      out += '$';
    } else if (replacement[after] == '$') {
      out += '$';
      pos = after + 1;
    } else if (replacement[after] == '{') {
      const std::size_t close = replacement.find('}', after + 1);
      if (close == std::string_view::npos) {
        out += '$';  // the "{" and what follows are copied as they are
      } else {
        if (const auto text = group(replacement.substr(after + 1, close - after - 1))) out.append(*text);
        pos = close + 1;
      }
    } else {
      // The run is greedy: "$1a" asks for group "1a", while "${1}a" gives group 1 and then "a".
      std::size_t end = after;
      while (end < replacement.size() && is_name_char(replacement[end])) ++end;
      if (end == after) {
        out += '$';
      } else {
        if (const auto text = group(replacement.substr(after, end - after))) out.append(*text);
        pos = end;
      }
    }
  }
}

}  // namespace app_lib::ruvo
