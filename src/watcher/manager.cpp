/*
 * Owns the live watches in a map from id to watch, guarded by one mutex; erasing an entry is what
 * ends its watch.
 */
#include "watcher/manager.hpp"

#include <utility>

#include "watcher/file_watch.hpp"

namespace app_lib::watcher {

WatchManager::WatchManager() = default;

WatchManager::~WatchManager() { shutdown(); }

Result<std::uint32_t> WatchManager::start(const std::string& path, bool recursive, Channel on_event) {
  // Started before the lock is taken, so walking a large tree does not hold up calls for other
  // watches.
  auto watch = FileWatch::start(path, recursive, std::move(on_event));
  if (!watch) return std::move(watch).take_error();
  const std::uint32_t id = next_id_.fetch_add(1);
  const std::lock_guard lock(mutex_);
  watchers_.emplace(id, std::move(watch).value());
  return id;
}

bool WatchManager::stop(std::uint32_t id) {
  const std::lock_guard lock(mutex_);
  auto removed = watchers_.extract(id);
  return !removed.empty();  // the watch is released here, while the lock is held
}

void WatchManager::shutdown() {
  const std::lock_guard lock(mutex_);
  watchers_.clear();
}

}  // namespace app_lib::watcher
