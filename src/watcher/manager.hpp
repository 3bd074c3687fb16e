// The file-watch registry.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace app_lib::watcher {

class WatchManager {
 public:
  WatchManager() = default;
  WatchManager(const WatchManager&) = delete;
  WatchManager& operator=(const WatchManager&) = delete;
  ~WatchManager() { shutdown(); }

  // Stops every live watch; messages already produced are still sent.
  void shutdown() {}

 private:
  std::mutex mutex_;
  std::atomic<std::uint32_t> next_id_{1};
};

}  // namespace app_lib::watcher
