// The project search over the files below the workspace root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "ruvo/search_text.hpp"

namespace app_lib::ruvo {

// Appends every searchable file at or below `folder` in search order: the workspace walk rules,
// documents only, unlistable folders passed over, and in every folder all of its sub-folders
// (in name order) before its own files (in name order).
void collect_search_files(const std::string& folder, bool show_hidden, std::vector<std::string>& out);

// `path` relative to `root`, "/"-separated without a leading "/"; the path itself when it does
// not lie below the root.
std::string relative_search_path(const std::string& path, const std::string& root);

struct SearchOptions {
  std::string query;
  bool case_sensitive = false;
  bool whole_word = false;
  bool is_regex = false;
  std::string include_globs;
  std::string exclude_globs;
  bool show_hidden = false;
};

struct SearchFileResult {
  std::string path;  // lossy UTF-8
  std::vector<SearchLine> lines;
};

// The lines a search may leave out because matching them reached the engine's limit: at the last
// of them (counted file after file, in search order) the search ends.
inline constexpr std::size_t kSearchLeftOutBudget = 1000;

struct SearchResponse {
  std::vector<SearchFileResult> files;
  std::uint32_t match_count = 0;
  bool truncated = false;
  // Lines or files were left out: matching a line reached the engine's limit, the search spent its
  // budget of such lines, or it was stopped.
  bool incomplete = false;
};

// Searches the documents below `root`. Files are read and matched on several threads; the answer
// is the same, in the same order, as one thread would give, and an exception on one of them is
// thrown here (the dispatcher answers it as the command's error). Once `stopped` answers true
// the search ends soon with what it has found, incomplete. Errors: "invalidRegex: …",
// "invalidGlob: …".
Result<SearchResponse> search_folder(const std::string& root, const SearchOptions& options,
                                     const std::function<bool()>& stopped = {});

}  // namespace app_lib::ruvo
