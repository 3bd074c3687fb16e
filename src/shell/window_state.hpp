// The window-state file: each window's size, position, maximized, decorations and full-screen state,
// by label. Visibility is written but never restored: the window is shown on every start.
#pragma once

#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"

namespace app_lib::shell {

inline constexpr unsigned kStateSize = 1;
inline constexpr unsigned kStatePosition = 2;
inline constexpr unsigned kStateMaximized = 4;
inline constexpr unsigned kStateVisible = 8;
inline constexpr unsigned kStateDecorations = 16;
inline constexpr unsigned kStateFullscreen = 32;
inline constexpr unsigned kMainWindowStateFlags = 55;
inline constexpr const char* kWindowStateFileName = ".window-state.json";

struct WindowState {
  int width = 0;
  int height = 0;
  std::optional<int> x;  // none where the display gives no position
  std::optional<int> y;
  std::optional<int> prev_x;  // the position before maximize or full screen
  std::optional<int> prev_y;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

Json to_json(const WindowState& state);
// None when the value does not hold a usable state (a size of at least 1 × 1).
std::optional<WindowState> window_state_from_json(const Json& value);

// The state saved for `label` in the file, kept to the parts the flags name.
std::optional<WindowState> read_window_state(const std::string& file, const std::string& label, unsigned flags);
// Records `state` for `label`, keeping the other windows' entries; a file that is there but cannot be
// read answers an error and is left as it is.
Status write_window_state(const std::string& file, const std::string& label, const WindowState& state);

}  // namespace app_lib::shell
