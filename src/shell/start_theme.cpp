#include "shell/start_theme.hpp"

#include "shell/atomic_file.hpp"
#include "shell/store.hpp"

namespace app_lib::shell {

bool stored_theme_is_dark(const Json& settings_values) {
  const auto record = settings_values.find(kSettingsRecordKey);
  if (record == settings_values.end() || !record->is_object()) return false;
  const auto theme = record->find("theme");
  return theme != record->end() && *theme == "dark";
}

bool stored_theme_is_dark_in(const std::string& store_folder) {
  const auto text = read_whole_file(store_folder + "/" + kSettingsStoreName);
  return text && stored_theme_is_dark(store_values_from_text(*text));
}

}  // namespace app_lib::shell
