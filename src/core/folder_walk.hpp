// The one folder walker: listing a folder, ordering its entries and walking a tree below it.
// The workspace tree, the project search and the raw listing differ only in the rules they pass.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace app_lib::support {

// The type of an entry as the folder says, links never followed.
enum class EntryKind { folder, file, link, other };

struct FolderEntry {
  std::string name;  // the name's bytes as the system gives them
  EntryKind kind = EntryKind::other;
};

// The entries of one folder in the order the system delivers them, "." and ".." left out. An entry
// whose type cannot be read is skipped. The error is the system error text of opening the folder.
Result<std::vector<FolderEntry>> list_folder(const std::string& path);

// Name order of the tree: the Unicode lower-cased names compared as UTF-8 bytes, ties broken by
// the exact names. Negative, zero or positive like strcmp.
int compare_entry_names(std::string_view a, std::string_view b);

// How names that lower-case alike are ordered: by their exact bytes, or kept in listing order.
enum class NameTie { exact_name, listing_order };

// Stable sort: folders first, then everything else, each group by the lower-cased names (names
// are read lossily as UTF-8 for the key).
void sort_folders_first(std::vector<FolderEntry>& entries, NameTie tie);

// What happens when a folder below the walked one cannot be listed.
enum class UnreadableFolder { fail_walk, skip_folder };

struct WalkRules {
  // Whether an entry is visited (a folder entered, a file reported). Links and entries that are
  // neither folders nor regular files are never visited and never reach this filter.
  std::function<bool(const FolderEntry&)> keep;
  UnreadableFolder unreadable = UnreadableFolder::fail_walk;
};

// One visited entry: its name and its path (the walked folder's path joined with the names met).
struct WalkItem {
  std::string_view name;
  std::string_view path;
};

// Callbacks of a walk. Every folder is entered after it was listed, its sub-folders are walked in
// name order before its files are reported in name order, and it is left again.
struct WalkVisitor {
  std::function<void(const WalkItem&)> enter_folder;
  std::function<void()> leave_folder;
  std::function<void(const WalkItem&)> file;
};

// Walks everything below `root` (the root itself is not reported). With fail_walk, an unlistable
// folder, the root included, ends the walk with its system error text; with skip_folder it is
// passed over (an unlistable root gives an empty walk). Links are never followed.
Status walk_folder(const std::string& root, const WalkRules& rules, const WalkVisitor& visitor);

// `folder` joined with `name` by one "/".
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace app_lib::support
