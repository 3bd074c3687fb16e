/*
 * Lists folders, orders their entries and walks a tree depth first, reporting to callbacks.
 * walk_folder() lists the root and hands the entries to a Walker, which filters and sorts them,
 * then lists each sub-folder before entering it and calls itself on the result. A folder is read
 * completely and closed before the walk goes deeper, so no descriptors pile up with depth. Names
 * stay raw bytes throughout; only the sort keys are lower-cased and decoded.
 */
#include "core/folder_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <numeric>

#include "core/system_error.hpp"
#include "core/unicode_case.hpp"
#include "core/utf8.hpp"

namespace app_lib::support {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISLNK(mode)) return EntryKind::link;
  return EntryKind::other;
}

// The type from the directory entry, or from fstatat without following a link when the file
// system does not fill it in. False when it cannot be read.
bool read_kind(DIR* dir, const dirent& entry, EntryKind& kind) {
  switch (entry.d_type) {
    case DT_DIR:
      kind = EntryKind::folder;
      return true;
    case DT_REG:
      kind = EntryKind::file;
      return true;
    case DT_LNK:
      kind = EntryKind::link;
      return true;
    // Some file systems leave the type unset; only then is the extra fstatat below paid for.
    case DT_UNKNOWN:
      break;
    default:
      kind = EntryKind::other;
      return true;
  }
  struct stat status {};
  if (fstatat(dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  kind = kind_of_mode(status.st_mode);
  return true;
}

// For ordering only, never for opening: lossy decoding can give two different names the same key.
std::string sort_key(std::string_view name) {
  return is_valid_utf8(name) ? to_lower(name) : to_lower(decode_lossy(name));
}

// The walk below one already listed folder.
class Walker {
 public:
  // Holds references, so the rules and the visitor must outlive the walk.
  Walker(const WalkRules& rules, const WalkVisitor& visitor) : rules_(rules), visitor_(visitor) {}

  Status walk(const std::string& path, std::vector<FolderEntry> entries) {
    // Filtering comes before sorting, so no keys are made for dropped entries. An empty `keep`
    // keeps every folder and file.
    std::erase_if(entries, [this](const FolderEntry& entry) {
      if (entry.kind != EntryKind::folder && entry.kind != EntryKind::file) return true;
      return rules_.keep && !rules_.keep(entry);
    });
    sort_folders_first(entries, NameTie::exact_name);
    for (const FolderEntry& entry : entries) {
      // The items passed to the callbacks are views of this string and of the entry; a callback
      // that wants to keep them must copy.
      std::string child = join_path(path, entry.name);
      if (entry.kind == EntryKind::file) {
        if (visitor_.file) visitor_.file(WalkItem{entry.name, child});
        continue;
      }
      // Listed before enter_folder is called, so a skipped folder causes neither an enter nor a
      // leave.
      auto listed = list_folder(child);
      if (!listed.ok()) {
        if (rules_.unreadable == UnreadableFolder::fail_walk) return std::move(listed).take_error();
        continue;
      }
      if (visitor_.enter_folder) visitor_.enter_folder(WalkItem{entry.name, child});
      Status inner = walk(child, std::move(listed).value());
      // An error passes straight up, without leave_folder for the folders still entered.
      if (!inner.ok()) return inner;
      if (visitor_.leave_folder) visitor_.leave_folder();
    }
    return ok_status();
  }

 private:
  const WalkRules& rules_;
  const WalkVisitor& visitor_;
};

}  // namespace

Result<std::vector<FolderEntry>> list_folder(const std::string& path) {
  DirHandle dir(opendir(path.c_str()));
  if (!dir) return Error{system_error_text(errno)};
  std::vector<FolderEntry> entries;
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    FolderEntry item{std::string(name), EntryKind::other};
    if (!read_kind(dir.get(), *entry, item.kind)) continue;
    entries.push_back(std::move(item));
  }
  return entries;
}

// "a" and "A" share a key, so the bytes decide: 'A' (65) comes before 'a' (97). Zero therefore
// means identical names.
int compare_entry_names(std::string_view a, std::string_view b) {
  int lowered = sort_key(a).compare(sort_key(b));
  if (lowered != 0) return lowered;
  return a.compare(b);
}

// Computes each key once and sorts indices instead of entries, so that keys and entries stay
// aligned.
void sort_folders_first(std::vector<FolderEntry>& entries, NameTie tie) {
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (const FolderEntry& entry : entries) keys.push_back(sort_key(entry.name));
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    bool a_folder = entries[a].kind == EntryKind::folder;
    bool b_folder = entries[b].kind == EntryKind::folder;
    if (a_folder != b_folder) return a_folder;
    int lowered = keys[a].compare(keys[b]);
    if (lowered != 0) return lowered < 0;
    // With listing_order this is false both ways, which makes the two equal and leaves their order
    // to the stable sort. With exact_name "README" precedes "readme".
    return tie == NameTie::exact_name && entries[a].name < entries[b].name;
  });
  std::vector<FolderEntry> sorted;
  sorted.reserve(entries.size());
  // Moving has to wait until the sort is over, as the comparison reads the entries.
  for (std::size_t index : order) sorted.push_back(std::move(entries[index]));
  entries = std::move(sorted);
}

Status walk_folder(const std::string& root, const WalkRules& rules, const WalkVisitor& visitor) {
  auto listed = list_folder(root);
  if (!listed.ok()) {
    if (rules.unreadable == UnreadableFolder::fail_walk) return std::move(listed).take_error();
    return ok_status();
  }
  return Walker(rules, visitor).walk(root, std::move(listed).value());
}

// "/a" and "/a/" both give "/a/b" for "b"; an empty folder counts as the root and gives "/b".
std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace app_lib::support
