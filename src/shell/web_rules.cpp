/*
 * Holds the rules for what the web view may load, call and open, as plain functions of text
 * without shared state. A request path is either an IPC call or an asset: `ipc_command_name` and
 * `asset_path` split on the same prefix, so no path is both. `call_origin_allowed` judges who
 * makes a call and `navigation_allowed` where the view may go, both against the app's own origin.
 */
#include "shell/web_rules.hpp"

#include <array>
#include <utility>

namespace app_lib::shell {
namespace {

std::string_view extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  // The folder part is cut off first, so a dot in it does not count: `/v1.2/readme` has no
  // extension, while `/v1.2/app.min.js` has `js`.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return name.substr(dot + 1);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool starts_with_origin(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  const auto rest = uri.substr(kAppOrigin.size());
  // The origin must end here, or a longer host name that merely begins with it would match.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

std::string mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"txt", "text/plain"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"xml", "application/xml"},
      {"pdf", "application/pdf"},
      {"webmanifest", "application/manifest+json"},
      {"md", "text/markdown"},
  }};
  std::string extension(extension_of(path));
  for (auto& c : extension) {
    // Only ASCII letters are lowered, independent of the locale, so `PNG` finds `png`.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [known, type] : kTypes) {
    if (known == extension) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie within the text: `%4` has size 2, and 0 + 2 >= 2 refuses it, while
    // `%41` has size 3 and passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For `%2F` this is 2 * 16 + 15 = 47, a slash. The result is not decoded again, so `%2541`
    // ends as `%41`.
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::optional<std::string> asset_path(std::string_view uri_path) {
  if (uri_path.starts_with(kIpcPrefix)) return std::nullopt;
  if (uri_path.empty() || uri_path == "/") return std::string("/index.html");
  auto decoded = percent_decode(uri_path);
  // `front` needs a non-empty string; the path was not empty, and successful decoding yields at
  // least one byte.
  if (!decoded || decoded->front() != '/') return std::nullopt;
  return decoded;
}

std::optional<std::string> ipc_command_name(std::string_view uri_path) {
  if (!uri_path.starts_with(kIpcPrefix)) return std::nullopt;
  const auto encoded = uri_path.substr(kIpcPrefix.size());
  // The bare prefix names no command.
  if (encoded.empty()) return std::nullopt;
  return percent_decode(encoded);
}

bool is_app_origin(std::string_view origin) { return origin == kAppOrigin; }

bool call_origin_allowed(std::optional<std::string_view> origin, std::optional<std::string_view> referer) {
  // An origin that is present decides alone; the referer counts only when there is none.
  if (origin) return is_app_origin(*origin);
  // The slash after the origin is required, so a referer that is the bare origin is refused.
  return referer && referer->starts_with(kAppOrigin) && referer->substr(kAppOrigin.size()).starts_with("/");
}

bool navigation_allowed(std::string_view uri) {
  if (starts_with_origin(uri)) return true;
  // A blob address carries the origin that made it after the five characters of `blob:`, so the
  // same test applies to the rest.
  if (uri.starts_with("blob:")) return starts_with_origin(uri.substr(5));
  return uri.starts_with("about:");
}

}  // namespace app_lib::shell
