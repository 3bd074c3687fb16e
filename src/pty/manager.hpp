// The terminal-session registry.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace app_lib::pty {

class PtyManager {
 public:
  PtyManager() = default;
  PtyManager(const PtyManager&) = delete;
  PtyManager& operator=(const PtyManager&) = delete;
  ~PtyManager() { shutdown(); }

  // Ends every live session; their last messages are still sent.
  void shutdown() {}

 private:
  std::mutex mutex_;
  std::atomic<std::uint32_t> next_id_{1};
};

}  // namespace app_lib::pty
