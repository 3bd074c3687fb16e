// The workspace tree: the walk rules of the sidebar and the records it answers.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_walk.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace app_lib::ruvo {

// Folders the workspace walks never enter, by their exact whole name.
inline constexpr std::array<std::string_view, 4> SKIPPED_DIR_NAMES = {"dist", ".git", "target", "node_modules"};

struct FileNode {
  std::string name;  // lossy UTF-8
  std::string path;  // lossy UTF-8
  bool is_dir = false;
  std::vector<FileNode> children;
};

// The walk rules of the workspace: hidden names left out unless `show_hidden`, the skipped folder
// names never entered, and only the files `keep_file` admits (by their name).
support::WalkRules workspace_walk_rules(bool show_hidden, std::function<bool(std::string_view name)> keep_file,
                                        support::UnreadableFolder unreadable);

// The tree below a folder: folders first, names in `compare_entry_names` order, documents and
// images only. One unlistable folder fails the whole walk with "folderReadFailed: " + its text.
Result<std::vector<FileNode>> build_tree(const std::string& folder, bool show_hidden);

Json to_json(const FileNode& node);
Json to_json(const std::vector<FileNode>& nodes);

// The tree in its flat form, a fraction of the nested one's size for the page to read: `root`, the
// entries' `names` in tree order (a folder, its entries, then its next sibling) joined by "/", which no
// name holds, and `folders`, a position in that order and the number of entries for each folder. Every
// path is the root's joined with the names down to the entry.
Json to_flat_json(const std::string& root, const std::vector<FileNode>& nodes);

}  // namespace app_lib::ruvo
