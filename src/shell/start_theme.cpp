/*
 * Decides whether the page's stored settings choose the dark theme; the folder and store-name
 * entry points both end in one test of the settings record, so start-up and later changes follow
 * the same rule.
 */
#include "shell/start_theme.hpp"

#include "shell/atomic_file.hpp"
#include "shell/store.hpp"
#include "shell/stored_json.hpp"

namespace app_lib::shell {

bool stored_theme_is_dark(const Json& settings_values) {
  const auto record = settings_values.find(kSettingsRecordKey);
  if (record == settings_values.end() || !record->is_object()) return false;
  const auto theme = record->find("theme");
  // A `theme` of another type, such as 1 or null, compares unequal and so means light.
  return theme != record->end() && *theme == "dark";
}

bool stored_theme_is_dark_in(const std::string& store_folder) {
  const auto values = read_stored_json_object(store_folder + "/" + kSettingsStoreName, "settings");
  return values && stored_theme_is_dark(values.value());
}

std::optional<bool> theme_is_dark_in_store(std::string_view store_name, const Json& values) {
  if (store_name != kSettingsStoreName) return std::nullopt;
  return stored_theme_is_dark(values);
}

}  // namespace app_lib::shell
