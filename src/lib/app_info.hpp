// The application shell's own commands.
#pragma once

#include <string>

#include "core/json.hpp"

namespace app_lib {

struct AppInfo {
  std::string name;
  std::string version;
  std::string os;
  std::string arch;
};

// Constants of this build: package name, version, and the system and processor it was built for.
AppInfo app_info();
Json to_json(const AppInfo& info);

std::string greet(const std::string& name);

}  // namespace app_lib
