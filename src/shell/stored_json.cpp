#include "shell/stored_json.hpp"

#include "core/system_error.hpp"
#include "shell/atomic_file.hpp"

namespace app_lib::shell {

Json stored_json_object(std::string_view text) {
  bool too_deep = false;
  // The parser itself keeps its nesting on the heap; a container below the limit is dropped as it
  // starts, so nothing under it is built.
  const Json::parser_callback_t bound = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kStoredJsonDepthLimit) {
      too_deep = true;
      return false;
    }
    return true;
  };
  Json parsed = Json::parse(text.begin(), text.end(), bound, false);
  if (too_deep || parsed.is_discarded() || !parsed.is_object()) return Json::object();
  return parsed;
}

Result<Json> read_stored_json_object(const std::string& file, std::string_view what) {
  FileRead read = read_whole_file(file);
  if (read.text) return stored_json_object(*read.text);
  if (read.missing()) return Json::object();
  return Error{"cannot read the " + std::string(what) + ": " + support::system_error_text(read.error)};
}

}  // namespace app_lib::shell
