// Whether the web view composites its page through OpenGL. Where the only OpenGL is Mesa's software
// rasteriser (no GPU render node, as in most virtual machines and remote sessions, or Mesa told to render
// in software), compositing through it costs more a frame than painting the page on the CPU: without it a
// 2 MiB document's preview opens in frames a fifth shorter and a large tree scrolls in frames a third
// shorter. Browsers leave software OpenGL alone in the same way.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib::shell {

// From the names of the entries of the DRM device folder and the value of LIBGL_ALWAYS_SOFTWARE, if set:
// whether a GPU can do the compositing. Mesa reads that variable as true unless it is "0", "n", "no",
// "f" or "false", in any case.
bool gpu_compositing_available(const std::vector<std::string>& drm_entries,
                               std::optional<std::string_view> always_software);

// The names in a DRM device folder; none when it does not exist.
std::vector<std::string> drm_device_names(const std::filesystem::path& folder);

// Sets the view's hardware acceleration policy to "never" where this machine (its /dev/dri and this
// process's environment) has no GPU to composite with; leaves WebKit's choice alone otherwise.
void choose_compositing(WebKitSettings* settings);

}  // namespace app_lib::shell
