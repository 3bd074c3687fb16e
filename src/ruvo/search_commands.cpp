#include "ruvo/search_commands.hpp"

#include <utility>

#include "ruvo/search_files.hpp"
#include "ruvo/search_replace.hpp"

namespace app_lib::ruvo {
namespace {

// The answer is built by moving the texts in: it can hold thousands of lines.
Json to_json(SearchLine&& line) {
  Json ranges = Json::array();
  ranges.get_ref<Json::array_t&>().reserve(line.ranges.size());
  for (const auto& [start, end] : line.ranges) {
    Json pair = Json::array();
    pair.push_back(start);
    pair.push_back(end);
    ranges.push_back(std::move(pair));
  }
  Json out = Json::object();
  out["line"] = line.line;
  out["text"] = std::move(line.text);
  out["ranges"] = std::move(ranges);
  return out;
}

Json to_json(SearchResponse&& response) {
  Json files = Json::array();
  files.get_ref<Json::array_t&>().reserve(response.files.size());
  for (SearchFileResult& file : response.files) {
    Json lines = Json::array();
    lines.get_ref<Json::array_t&>().reserve(file.lines.size());
    for (SearchLine& line : file.lines) lines.push_back(to_json(std::move(line)));
    Json entry = Json::object();
    entry["path"] = std::move(file.path);
    entry["lines"] = std::move(lines);
    files.push_back(std::move(entry));
  }
  Json out = Json::object();
  out["files"] = std::move(files);
  out["matchCount"] = response.match_count;
  out["truncated"] = response.truncated;
  return out;
}

// The root as it is now, or the command's error: "lockPoisoned" or "noWorkspace".
Result<std::string> current_root(RuvoState& state) {
  auto root = state.root_dir.copy();
  if (!root.ok()) return std::move(root).take_error();
  if (!root.value()) return Error{"noWorkspace"};
  return std::move(*root.value());
}

}  // namespace

Reply search_in_folder(std::string query, bool case_sensitive, bool whole_word, bool is_regex,
                       std::string include_globs, std::string exclude_globs, bool show_hidden, RuvoState& state) {
  auto root = current_root(state);
  if (!root.ok()) return Reply::error(root.error());
  const SearchOptions options{std::move(query),         case_sensitive,           whole_word, is_regex,
                              std::move(include_globs), std::move(exclude_globs), show_hidden};
  return Reply::from(search_folder(root.value(), options), [](SearchResponse&& r) { return to_json(std::move(r)); });
}

Reply replace_in_file(std::string path, std::string query, bool case_sensitive, bool whole_word, bool is_regex,
                      std::string replacement, std::optional<std::vector<std::uint32_t>> occurrences,
                      RuvoState& state) {
  auto root = current_root(state);
  if (!root.ok()) return Reply::error(root.error());
  const ReplaceRequest request{std::move(path), std::move(query),       case_sensitive,        whole_word,
                               is_regex,        std::move(replacement), std::move(occurrences)};
  return Reply::from(replace_in_document(root.value(), request), [](std::uint32_t count) {
    return Json{{"replacedCount", count}};
  });
}

}  // namespace app_lib::ruvo
