// The page's stored theme, read by the shell before the page runs, so that the window's first frames
// already have the theme's colours instead of a white view, and again whenever the page stores its
// settings, so that the window's own parts (the menu bar) follow a change of theme.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace app_lib::shell {

// The settings store's file name and the key of the page's settings record in it.
inline constexpr const char* kSettingsStoreName = "settings.json";
inline constexpr const char* kSettingsRecordKey = "ruvo-settings";

// The dark theme's canvas colour, 0xRRGGBB, as the page paints it.
inline constexpr unsigned kDarkCanvas = 0x0b1422;

// Whether the settings store's values choose the dark theme; anything else is the light one.
bool stored_theme_is_dark(const Json& settings_values);

// The same, read from the settings store in `store_folder`; a missing or broken file is the light theme.
bool stored_theme_is_dark_in(const std::string& store_folder);

// Whether the values of the store named `store_name` choose the dark theme; none when that store is
// not the settings store.
std::optional<bool> theme_is_dark_in_store(std::string_view store_name, const Json& values);

}  // namespace app_lib::shell
