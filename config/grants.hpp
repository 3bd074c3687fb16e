// The permission grants of the main window: which shell and plug-in commands the page may call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app_config {

// One allowed command key ("plugin:<module>|<command>") for the windows matching `window`, for the
// page served from the embedded assets only.
struct Grant {
  std::string key;
  std::string window;
};

struct PermissionTable {
  std::vector<Grant> allowed;
};

// The 123 keys of the window "main", resolved from the permissions it is given.
PermissionTable main_window_grants();

// Whether a call with `key` from the local page of the window labelled `window_label` may run.
bool is_allowed(const PermissionTable& table, std::string_view key, std::string_view window_label);

}  // namespace app_config
