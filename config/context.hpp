// The configuration context: everything the shell needs to know before it starts, fixed at build time.
#pragma once

#include <string>
#include <vector>

#include "config/grants.hpp"

namespace app_config {

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  int width = 0;
  int height = 0;
  bool visible = true;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;
};

struct SemVer {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct ConfigContext {
  std::string product_name;
  std::string version;
  SemVer parsed_version;
  std::string identifier;
  std::string package_name;
  std::vector<WindowConfig> windows;
  std::string dev_url;        // development server; carried, never loaded by a packaged build
  std::string frontend_dist;  // where a development build takes the built user interface from
  UpdaterConfig updater;
  PermissionTable permissions;  // grants of the window "main"
};

// Assembles the context from the compiled constants. Runs once, on the start-up thread.
ConfigContext build_context();

// The window with the given label, or nullptr.
const WindowConfig* find_window(const ConfigContext& context, const std::string& label);

}  // namespace app_config
