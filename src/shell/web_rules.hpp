// The pure rules of the app scheme: its origin, asset types, bridge call names and what may load.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app_lib::shell {

inline constexpr std::string_view kScheme = "ruvo-app";
inline constexpr std::string_view kAppOrigin = "ruvo-app://localhost";
inline constexpr std::string_view kPageUri = "ruvo-app://localhost/";
inline constexpr std::string_view kIpcPrefix = "/__ipc/";
// Where the embedded assets sit among the executable's resources; an asset's path follows it.
inline constexpr std::string_view kAssetResourcePrefix = "/local/ruvo/app/ui";

// The exact content type of an embedded asset, by file extension.
std::string mime_type_for(std::string_view path);

// The asset a path of the app scheme names ("/" and "" name "/index.html"); none for a bridge call.
std::optional<std::string> asset_path(std::string_view uri_path);

// The command name of a bridge call path "/__ipc/<percent-encoded name>", decoded; none when the path
// is no bridge call or its escapes are malformed.
std::optional<std::string> ipc_command_name(std::string_view uri_path);

// Percent-decoding to raw bytes; none for a "%" not followed by two hexadecimal digits.
std::optional<std::string> percent_decode(std::string_view text);

// Whether an Origin header names the app's own origin.
bool is_app_origin(std::string_view origin);

// Whether a bridge call comes from the app's own page. WebKit sends no Origin header on a same-origin
// request; every cross-origin one (another site, a sandboxed frame: "null") carries it. So: an Origin
// must be the app's, and without one the Referer must be a page of the app origin.
bool call_origin_allowed(std::optional<std::string_view> origin, std::optional<std::string_view> referer);

// Whether the web view may navigate to (or open a frame of) `uri`: the app origin, blob: URLs of the
// app origin (the PDF viewer) and about: pages.
bool navigation_allowed(std::string_view uri);

}  // namespace app_lib::shell
