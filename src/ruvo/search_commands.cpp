#include "ruvo/search_commands.hpp"

#include <utility>

#include "ruvo/search_files.hpp"
#include "ruvo/search_replace.hpp"

namespace app_lib::ruvo {
namespace {

Json to_json(const SearchLine& line) {
  Json ranges = Json::array();
  for (const auto& [start, end] : line.ranges) ranges.push_back(Json::array({start, end}));
  return Json{{"line", line.line}, {"text", line.text}, {"ranges", std::move(ranges)}};
}

Json to_json(const SearchResponse& response) {
  Json files = Json::array();
  for (const SearchFileResult& file : response.files) {
    Json lines = Json::array();
    for (const SearchLine& line : file.lines) lines.push_back(to_json(line));
    files.push_back(Json{{"path", file.path}, {"lines", std::move(lines)}});
  }
  return Json{{"files", std::move(files)}, {"matchCount", response.match_count}, {"truncated", response.truncated}};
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
                       std::string include_globs, std::string exclude_globs, bool show_hidden,
                       RuvoState& state) {
  auto root = current_root(state);
  if (!root.ok()) return Reply::error(root.error());
  const SearchOptions options{std::move(query), case_sensitive,         whole_word, is_regex,
                              std::move(include_globs), std::move(exclude_globs), show_hidden};
  return Reply::from(search_folder(root.value(), options), [](const SearchResponse& r) { return to_json(r); });
}

Reply replace_in_file(std::string path, std::string query, bool case_sensitive, bool whole_word, bool is_regex,
                      std::string replacement, std::optional<std::vector<std::uint32_t>> occurrences,
                      RuvoState& state) {
  auto root = current_root(state);
  if (!root.ok()) return Reply::error(root.error());
  const ReplaceRequest request{std::move(path),        std::move(query), case_sensitive, whole_word, is_regex,
                               std::move(replacement), std::move(occurrences)};
  return Reply::from(replace_in_document(root.value(), request),
                     [](std::uint32_t count) { return Json{{"replacedCount", count}}; });
}

}  // namespace app_lib::ruvo
