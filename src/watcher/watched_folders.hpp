// Which path each inotify watch descriptor of one watch stands for, kept right across renames.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace app_lib::watcher {

class WatchedFolders {
 public:
  void add(int descriptor, std::string path);
  void forget(int descriptor);
  const std::string* path_of(int descriptor) const;
  // A folder moved inside the watched tree: it and everything below it now live under `to`.
  void move(std::string_view from, std::string_view to);
  // A folder moved out of the watched tree: forgets it and everything below it, answering their
  // descriptors so that they can be released.
  std::vector<int> take_below(std::string_view path);

 private:
  std::unordered_map<int, std::string> paths_;
};

// Whether `path` is `folder` or lies below it.
bool is_within(std::string_view path, std::string_view folder);

}  // namespace app_lib::watcher
