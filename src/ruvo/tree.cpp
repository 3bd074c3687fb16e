/*
 * Turns a folder walk into a tree of nodes, and the tree into nested or flat JSON. The walk's
 * rules decide which entries reach the visitor, whose three callbacks build the tree with a stack
 * of unfinished children lists.
 */
#include "ruvo/tree.hpp"

#include <algorithm>
#include <utility>

#include "core/utf8.hpp"
#include "ruvo/authorize.hpp"

namespace app_lib::ruvo {

support::WalkRules workspace_walk_rules(bool show_hidden, std::function<bool(std::string_view name)> keep_file,
                                        support::UnreadableFolder unreadable) {
  auto keep = [show_hidden, keep_file = std::move(keep_file)](const support::FolderEntry& entry) {
    // Applies to files and folders alike. The skipped folder names are tested separately below, so
    // ".git" stays out even when hidden names are shown.
    if (!show_hidden && !entry.name.empty() && entry.name.front() == '.') return false;
    if (entry.kind == support::EntryKind::folder) {
      return std::find(SKIPPED_DIR_NAMES.begin(), SKIPPED_DIR_NAMES.end(), entry.name) == SKIPPED_DIR_NAMES.end();
    }
    return keep_file(entry.name);
  };
  return support::WalkRules{std::move(keep), unreadable};
}

Result<std::vector<FileNode>> build_tree(const std::string& folder, bool show_hidden) {
  auto rules = workspace_walk_rules(
      show_hidden,
      [](std::string_view name) {
        return extension_in(name, DOCUMENT_EXTENSIONS) || extension_in(name, BINARY_EXTENSIONS);
      },
      support::UnreadableFolder::fail_walk);
  // The children lists of the folders being walked, the walked folder's own at the bottom.
  std::vector<std::vector<FileNode>> open_lists(1);
  auto node_of = [](const support::WalkItem& item, bool is_dir) {
    return FileNode{support::decode_lossy(item.name), support::decode_lossy(item.path), is_dir, {}};
  };
  support::WalkVisitor visitor{
      [&](const support::WalkItem& item) {
        // The folder's node goes into its parent's list before its own list is opened, so on
        // leaving, that node is still the last one in the parent's list.
        open_lists.back().push_back(node_of(item, true));
        open_lists.emplace_back();
      },
      [&] {
        // The finished list is moved out before the pop destroys its slot; after the pop, `back()`
        // is the parent's list and its last node is the folder just left.
        std::vector<FileNode> children = std::move(open_lists.back());
        open_lists.pop_back();
        open_lists.back().back().children = std::move(children);
      },
      [&](const support::WalkItem& item) { open_lists.back().push_back(node_of(item, false)); },
  };
  Status walked = support::walk_folder(folder, rules, visitor);
  if (!walked.ok()) return Error{"folderReadFailed: " + walked.error()};
  return std::move(open_lists.front());
}

Json to_json(const FileNode& node) {
  Json json = Json::object();
  json["name"] = node.name;
  json["path"] = node.path;
  json["isDir"] = node.is_dir;
  // Recurses through the list overload below; a file gets an empty array, so every node has the
  // same four keys.
  json["children"] = to_json(node.children);
  return json;
}

Json to_json(const std::vector<FileNode>& nodes) {
  Json list = Json::array();
  for (const FileNode& node : nodes) list.push_back(to_json(node));
  return list;
}

namespace {

// `count` is shared by the whole recursion, so positions run on across levels. A folder "a"
// holding "b", followed by a file "c", gives the names "a/b/c" and the folders [0, 1]: position 0,
// one entry.
void append_flat(const std::vector<FileNode>& nodes, std::string& names, Json& folders, std::size_t& count) {
  for (const FileNode& node : nodes) {
    if (count++ > 0) names += '/';
    names += node.name;
    if (!node.is_dir) continue;
    // `count` has already moved past this node, hence the minus 1. The pair is added before the
    // recursion, which keeps the folders in ascending position; the second number counts direct
    // entries only.
    folders.push_back(count - 1);
    folders.push_back(node.children.size());
    append_flat(node.children, names, folders, count);
  }
}

}  // namespace

Json to_flat_json(const std::string& root, const std::vector<FileNode>& nodes) {
  std::string names;
  Json folders = Json::array();
  std::size_t count = 0;
  append_flat(nodes, names, folders, count);
  Json flat = Json::object();
  flat["root"] = root;
  flat["names"] = std::move(names);
  flat["folders"] = std::move(folders);
  return flat;
}

}  // namespace app_lib::ruvo
