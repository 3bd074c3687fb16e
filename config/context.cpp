/*
 * Copies the build's compiled constants and a few fixed paths into one ConfigContext, and finds a
 * window in it by label.
 */
#include "config/context.hpp"

#include "config/app_config.hpp"

namespace app_config {

ConfigContext build_context() {
  ConfigContext context;
  context.product_name = build::kProductName;
  context.version = build::kVersion;
  context.parsed_version = {build::kVersionMajor, build::kVersionMinor, build::kVersionPatch};
  context.identifier = build::kIdentifier;
  context.package_name = build::kPackageName;
  // The label has to equal the one main_window_grants() writes into its grants, because
  // is_allowed() compares the two exactly.
  context.windows.push_back(WindowConfig{.label = "main",
                                         .url = "index.html",
                                         .title = build::kProductName,
                                         .width = 1100,
                                         .height = 760,
                                         .visible = false});
  context.dev_url = "http://localhost:4200/";
  context.frontend_dist = "../dist/ruvo/browser";
  context.updater.endpoints = {build::kUpdaterEndpoint};
  context.updater.pubkey = build::kUpdaterPubkey;
  context.permissions = main_window_grants();
  return context;
}

// Answers the first match as a pointer into `context.windows`, so it dangles once the context is
// gone or that vector is changed.
const WindowConfig* find_window(const ConfigContext& context, const std::string& label) {
  for (const auto& window : context.windows) {
    if (window.label == label) return &window;
  }
  return nullptr;
}

}  // namespace app_config
