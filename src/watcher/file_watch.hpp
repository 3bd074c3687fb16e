// One live watch on inotify: its descriptors and the thread that forwards its notifications.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "core/channel.hpp"
#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace app_lib::watcher {

class FileWatch {
 public:
  // Watches `path` (and, when recursive, every folder below it, those made later included) and sends
  // one WatchEvent per notification on the channel. Errors: "watcher init failed: …", "watch failed: …".
  static Result<std::unique_ptr<FileWatch>> start(const std::string& path, bool recursive, Channel channel);

  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;
  // Forwards what was already noticed, then stops and releases every inotify watch.
  ~FileWatch();

 private:
  struct Loop;
  FileWatch(support::UniqueFd stop, std::unique_ptr<Loop> loop);

  support::UniqueFd stop_;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace app_lib::watcher
