// The workspace state shared by every workspace, document, viewer and search command.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace app_lib::ruvo {

// Three independently locked fields; a lock is held only to read or replace its value.
struct RuvoState {
  std::mutex root_mutex;
  std::optional<std::string> root_dir;  // canonical folder
  std::mutex opened_mutex;
  std::optional<std::string> opened_file;  // canonical file authorized besides or instead of the root
  std::mutex pending_mutex;
  std::vector<std::string> pending_open_paths;
};

}  // namespace app_lib::ruvo
