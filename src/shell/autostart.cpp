/*
 * Ties the autostart entry to the running executable and maps command names to operations on it,
 * turning each result into a reply.
 */
#include "shell/autostart.hpp"

#include <glib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace app_lib::shell {

AutostartFile autostart_file_of_this_process() {
  std::error_code error;
  // The overload taking an error code reports failure through `error` instead of throwing.
  std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
  return AutostartFile(std::string(g_get_user_config_dir()) + "/autostart", std::move(executable));
}

std::optional<Reply> autostart_command(const AutostartFile& entry, std::string_view command) {
  if (command == "is_enabled") {
    auto enabled = entry.is_enabled();
    return enabled ? Reply::value(enabled.value()) : Reply::error(enabled.error());
  }
  if (command == "enable" || command == "disable") {
    const Status status = command == "enable" ? entry.enable() : entry.disable();
    return status ? Reply::null() : Reply::error(status.error());
  }
  // No reply means the command is unknown, which keeps it distinct from a known command that
  // failed.
  return std::nullopt;
}

}  // namespace app_lib::shell
