/*
 * Maps watch descriptors to paths; renames and departures are handled by scanning every entry for
 * a path prefix.
 */
#include "watcher/watched_folders.hpp"

#include <utility>

namespace app_lib::watcher {

bool is_within(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  // The prefix must end at a slash: "/a/bc" is not within "/a/b", while a folder such as "/"
  // already ends in one.
  return path.size() == folder.size() || path[folder.size()] == '/' || (!folder.empty() && folder.back() == '/');
}

void WatchedFolders::add(int descriptor, std::string path) { paths_[descriptor] = std::move(path); }

void WatchedFolders::forget(int descriptor) { paths_.erase(descriptor); }

const std::string* WatchedFolders::path_of(int descriptor) const {
  const auto found = paths_.find(descriptor);
  return found == paths_.end() ? nullptr : &found->second;
}

void WatchedFolders::move(std::string_view from, std::string_view to) {
  // Copied, so the prefix stays whole even if `from` views a path rewritten below.
  const std::string old_prefix(from);
  for (auto& [descriptor, path] : paths_) {
    // Moving "/r/a" to "/r/b" turns "/r/a/x" into "/r/b/x".
    if (is_within(path, old_prefix)) path = std::string(to) + path.substr(old_prefix.size());
  }
}

std::vector<int> WatchedFolders::take_below(std::string_view path) {
  std::vector<int> taken;
  for (auto it = paths_.begin(); it != paths_.end();) {
    if (is_within(it->second, path)) {
      taken.push_back(it->first);
      it = paths_.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

}  // namespace app_lib::watcher
