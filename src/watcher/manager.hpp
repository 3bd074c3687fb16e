// The file-watch registry: live watches by id.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/channel.hpp"
#include "core/result.hpp"

namespace app_lib::watcher {

class FileWatch;

class WatchManager {
 public:
  WatchManager();
  WatchManager(const WatchManager&) = delete;
  WatchManager& operator=(const WatchManager&) = delete;
  ~WatchManager();

  // Starts a watch (recursive unless asked otherwise) whose notifications go to the channel.
  Result<std::uint32_t> start(const std::string& path, bool recursive, Channel on_event);
  // Ends the watch; false when no live watch has the id.
  bool stop(std::uint32_t id);

  // Stops every live watch; messages already produced are still sent.
  void shutdown();

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, std::unique_ptr<FileWatch>> watchers_;
  std::atomic<std::uint32_t> next_id_{1};
};

}  // namespace app_lib::watcher
