// Launch at login as one file: the XDG autostart entry of a given executable in a given folder.
#pragma once

#include <string>

#include "core/result.hpp"

namespace app_lib::shell {

class AutostartFile {
 public:
  // `folder` is the autostart folder ($XDG_CONFIG_HOME/autostart); `executable` the absolute path of
  // the program to start.
  AutostartFile(std::string folder, std::string executable);

  const std::string& path() const { return path_; }
  // The entry exists and a session would start it; a missing entry is off, an unreadable one an error.
  Result<bool> is_enabled() const;
  // Writes the whole entry atomically, creating the folder when needed.
  Status enable() const;
  // Removes the entry; a missing entry is success.
  Status disable() const;

 private:
  std::string path_;
  std::string executable_;
};

}  // namespace app_lib::shell
