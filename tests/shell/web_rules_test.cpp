/*
 * Checks the rules by which the shell answers requests from its web view. Paths are sorted into
 * assets and commands, and assets get their type from the file extension. Calls are judged by the
 * origin and referer they carry, and navigation by the target address. The rules work on plain
 * strings, so tables are enough and no window is opened.
 */
#include "shell/web_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace app_lib::shell {
namespace {

// The extension is compared without regard to case and looked for only in the last part of the
// path: /assets.v2/file has none and falls back to application/octet-stream.
TEST(WebRules, MimeTypes) {
  const struct {
    const char* name;
    const char* path;
    const char* type;
  } cases[] = {
      {"host page", "/index.html", "text/html"},
      {"script chunk", "/chunk-ABC123.js", "text/javascript"},
      {"style sheet", "/styles-X.css", "text/css"},
      {"catalogue", "/i18n/en.json", "application/json"},
      {"licence text", "/licenses/third-party-licenses.txt", "text/plain"},
      {"vector image", "/logo/logo.svg", "image/svg+xml"},
      {"upper-case extension", "/favicon/ICON.PNG", "image/png"},
      {"web font", "/assets/codicon.woff2", "font/woff2"},
      {"code editor's font", "/assets/monaco/vs/base/browser/ui/codicons/codicon/codicon.ttf", "font/ttf"},
      {"no extension", "/LICENSE", "application/octet-stream"},
      {"dot in a folder only", "/assets.v2/file", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type_for(c.path), c.type) << c.name;
}

TEST(WebRules, AssetAndCommandPaths) {
  const struct {
    const char* name;
    const char* path;
    // No row has both an asset and a command. Both are empty when a path under /__ipc/ has a bad
    // escape or no name.
    std::optional<std::string> asset;
    std::optional<std::string> command;
  } cases[] = {
      {"root is the host page", "/", "/index.html", std::nullopt},
      {"empty path is the host page", "", "/index.html", std::nullopt},
      {"nested asset", "/assets/monaco/vs/loader.js", "/assets/monaco/vs/loader.js", std::nullopt},
      {"escaped asset name", "/a%20b.png", "/a b.png", std::nullopt},
      {"plain command", "/__ipc/app_info", std::nullopt, "app_info"},
      {"plug-in command decoded", "/__ipc/plugin%3Astore%7Cset", std::nullopt, "plugin:store|set"},
      {"escaped blank kept", "/__ipc/greet%20", std::nullopt, "greet "},
      {"bad escape", "/__ipc/greet%2", std::nullopt, std::nullopt},
      {"non-hex escape", "/__ipc/greet%zz", std::nullopt, std::nullopt},
      {"no name", "/__ipc/", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each path goes through both functions, so a broken command path is also shown not to be
    // served as an asset.
    EXPECT_EQ(asset_path(c.path), c.asset) << c.name;
    EXPECT_EQ(ipc_command_name(c.path), c.command) << c.name;
  }
}

// An origin outweighs the referer: the sandboxed frame sends "null" and is refused although its
// referer is the app's. Without an origin the referer decides, and its host must match in full,
// because localhost.evil starts with the same letters as localhost. A call with neither is
// refused.
TEST(WebRules, CallOrigins) {
  using O = std::optional<std::string_view>;
  const struct {
    const char* name;
    O origin;
    O referer;
    bool allowed;
  } cases[] = {
      {"same-origin call carries only a referer", std::nullopt, "ruvo-app://localhost/", true},
      {"deep page of the app", std::nullopt, "ruvo-app://localhost/#/editor", true},
      {"explicit app origin", "ruvo-app://localhost", std::nullopt, true},
      {"sandboxed frame", "null", "ruvo-app://localhost/", false},
      {"another site", "http://127.0.0.1:8000", "http://127.0.0.1:8000/", false},
      {"look-alike host", std::nullopt, "ruvo-app://localhost.evil/", false},
      {"no origin and no referer", std::nullopt, std::nullopt, false},
      {"another scheme's referer", std::nullopt, "file:///tmp/page.html", false},
  };
  for (const auto& c : cases) EXPECT_EQ(call_origin_allowed(c.origin, c.referer), c.allowed) << c.name;
}

TEST(WebRules, Navigation) {
  const struct {
    const char* name;
    const char* uri;
    bool allowed;
  } cases[] = {
      {"app root", "ruvo-app://localhost/", true},
      {"app route", "ruvo-app://localhost/#/workspace", true},
      {"pdf viewer blob", "blob:ruvo-app://localhost/5f1c-44", true},
      {"blank frame", "about:blank", true},
      {"web page", "https://example.invalid/", false},
      {"local file", "file:///etc/passwd", false},
      {"foreign blob", "blob:https://example.invalid/1", false},
      {"look-alike host", "ruvo-app://localhost.evil/", false},
      {"data url", "data:text/html,hi", false},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation_allowed(c.uri), c.allowed) << c.name;
}

}  // namespace
}  // namespace app_lib::shell
