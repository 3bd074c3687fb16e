/*
 * Decides whether WebKit may use hardware acceleration, from an environment variable and the names
 * in the DRM folder. The decision itself works on plain arguments, while choose_compositing()
 * gathers them from the machine and applies the answer.
 */
#include "shell/compositing.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>

#include "core/unicode_case.hpp"

namespace app_lib::shell {
namespace {

bool mesa_flag_set(std::string_view value) {
  // Folding the case first lets "No" match the list and count as false, while "1" matches nothing
  // and counts as true.
  const std::string lower = support::to_lower(value);
  constexpr std::array<std::string_view, 5> kFalse = {"0", "n", "no", "f", "false"};
  return std::ranges::find(kFalse, lower) == kFalse.end();
}

}  // namespace

bool gpu_compositing_available(const std::vector<std::string>& drm_entries,
                               std::optional<std::string_view> always_software) {
  if (always_software && mesa_flag_set(*always_software)) return false;
  // The web process renders through a render node; a card node alone is a display without one.
  return std::ranges::any_of(drm_entries, [](const std::string& name) { return name.starts_with("renderD"); });
}

std::vector<std::string> drm_device_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // Both the constructor and increment report through error, so a missing folder or a failure
  // midway ends the loop without an exception and keeps the names found so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

void choose_compositing(WebKitSettings* settings) {
  const char* always_software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // With "card0" and "renderD128" present and the variable unset this returns early; with "card0"
  // alone acceleration is switched off below.
  if (gpu_compositing_available(drm_device_names("/dev/dri"),
                                always_software ? std::optional<std::string_view>(always_software) : std::nullopt)) {
    return;
  }
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace app_lib::shell
