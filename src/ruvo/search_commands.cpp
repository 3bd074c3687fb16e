/*
 * Carries out the search and replace commands: each takes its own copy of the workspace root,
 * packs its arguments into a request, and turns the outcome into a reply. Without a root the
 * command ends with an error before any file is touched.
 */
#include "ruvo/search_commands.hpp"

#include <utility>

#include "ruvo/search_answer.hpp"
#include "ruvo/search_files.hpp"
#include "ruvo/search_replace.hpp"

namespace app_lib::ruvo {
namespace {

// The root as it is now, or the command's error: "lockPoisoned" or "noWorkspace".
Result<std::string> current_root(RuvoState& state) {
  auto root = state.root_dir.copy();
  if (!root.ok()) return std::move(root).take_error();
  // The copy itself worked here, but it holds no root.
  if (!root.value()) return Error{"noWorkspace"};
  return std::move(*root.value());
}

}  // namespace

Reply search_in_folder(std::string query, bool case_sensitive, bool whole_word, bool is_regex,
                       std::string include_globs, std::string exclude_globs, bool show_hidden, std::uint64_t turn,
                       RuvoState& state) {
  auto root = current_root(state);
  if (!root.ok()) return Reply::error(root.error());
  // Filled by position: the order must stay that of the fields, as swapped flags would still
  // compile.
  const SearchOptions options{std::move(query),         case_sensitive,           whole_word, is_regex,
                              std::move(include_globs), std::move(exclude_globs), show_hidden};
  // Search threads call this too, so it must bear concurrent calls; its references hold because
  // those threads are joined before search_folder returns.
  auto response = search_folder(root.value(), options, [&] { return state.searches.stopped(turn); });
  if (!response.ok()) return Reply::error(response.error());
  return Reply::json_text(search_answer_json(response.value()));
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
