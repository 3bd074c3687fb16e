/*
 * Converts window states to and from JSON and keeps them in one file, as an object with an entry
 * per window label. Reading checks the entry in window_state_from_json() and then resets the parts
 * the flags leave out. Writing loads the whole object, replaces one entry and writes everything
 * back atomically.
 */
#include "shell/window_state.hpp"

#include "shell/atomic_file.hpp"
#include "shell/stored_json.hpp"

namespace app_lib::shell {

Json to_json(const WindowState& state) {
  Json json = Json::object();
  json["width"] = state.width;
  json["height"] = state.height;
  // A position is written as a pair or not at all, matching the reader, which drops a lone
  // coordinate.
  if (state.x && state.y) {
    json["x"] = *state.x;
    json["y"] = *state.y;
  }
  if (state.prev_x && state.prev_y) {
    json["prev_x"] = *state.prev_x;
    json["prev_y"] = *state.prev_y;
  }
  json["maximized"] = state.maximized;
  json["visible"] = state.visible;
  json["decorated"] = state.decorated;
  json["fullscreen"] = state.fullscreen;
  return json;
}

std::optional<WindowState> window_state_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  // A missing key, a fraction or a number beyond a million either way counts as absent; the bound
  // also keeps the cast to int from losing anything.
  const auto integer = [&](const char* key) -> std::optional<int> {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_number_integer()) return std::nullopt;
    const auto n = it->get<long long>();
    if (n < -1000000 || n > 1000000) return std::nullopt;
    return static_cast<int>(n);
  };
  // A missing or non-boolean flag takes its default instead of spoiling the whole entry.
  const auto flag = [&](const char* key, bool fallback) {
    const auto it = value.find(key);
    return it != value.end() && it->is_boolean() ? it->get<bool>() : fallback;
  };
  WindowState state;
  const auto width = integer("width");
  const auto height = integer("height");
  // The size is the only required part; without it the entry is refused, even if all else is good.
  if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
  state.width = *width;
  state.height = *height;
  state.x = integer("x");
  state.y = integer("y");
  if (!state.x || !state.y) state.x = state.y = std::nullopt;
  state.prev_x = integer("prev_x");
  state.prev_y = integer("prev_y");
  if (!state.prev_x || !state.prev_y) state.prev_x = state.prev_y = std::nullopt;
  state.maximized = flag("maximized", false);
  state.visible = flag("visible", true);
  state.decorated = flag("decorated", true);
  state.fullscreen = flag("fullscreen", false);
  return state;
}

std::optional<WindowState> read_window_state(const std::string& file, const std::string& label, unsigned flags) {
  const auto all = read_stored_json_object(file, "window-state file");
  if (!all) return std::nullopt;
  const auto it = all.value().find(label);
  if (it == all.value().end()) return std::nullopt;
  auto state = window_state_from_json(*it);
  if (!state) return std::nullopt;
  const WindowState defaults;
  // A size of 0 × 0 tells the caller that no size was restored, since a stored one is at least 1 ×
  // 1. With flags 55 (1 + 2 + 4 + 16 + 32) only visibility, bit 8, goes back to its default.
  if (!(flags & kStateSize)) state->width = state->height = 0;
  if (!(flags & kStatePosition)) state->x = state->y = state->prev_x = state->prev_y = std::nullopt;
  if (!(flags & kStateVisible)) state->visible = defaults.visible;
  if (!(flags & kStateMaximized)) state->maximized = defaults.maximized;
  if (!(flags & kStateDecorations)) state->decorated = defaults.decorated;
  if (!(flags & kStateFullscreen)) state->fullscreen = defaults.fullscreen;
  return state;
}

Status write_window_state(const std::string& file, const std::string& label, const WindowState& state) {
  auto all = read_stored_json_object(file, "window-state file");
  // Returning here, before anything is written, is what preserves a file that could not be read.
  if (!all) return std::move(all).take_error();
  all.value()[label] = to_json(state);
  return write_file_atomically(file, all.value().dump(2));
}

}  // namespace app_lib::shell
