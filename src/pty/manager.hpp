// The terminal-session registry: live sessions by id, shared with each session's reader thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel.hpp"
#include "core/result.hpp"

namespace app_lib::pty {

// The size of each read of a session's output.
inline constexpr std::size_t PTY_READ_CHUNK = 8192;
// How long a write waits in all for a terminal whose input is full.
inline constexpr std::chrono::milliseconds PTY_WRITE_LIMIT{2000};
// At shutdown: how long shells get to end after the hang-up, and then after being killed.
inline constexpr std::chrono::milliseconds PTY_HANGUP_GRACE{2000};
inline constexpr std::chrono::milliseconds PTY_KILL_GRACE{5000};

struct PtySessionInfo {
  std::uint32_t id;
  std::string shell;
};

struct PtyCreateRequest {
  std::uint16_t cols;
  std::uint16_t rows;
  std::optional<std::string> cwd;
  std::optional<std::string> shell;
};

struct Registry;

class PtyManager {
 public:
  PtyManager();
  PtyManager(const PtyManager&) = delete;
  PtyManager& operator=(const PtyManager&) = delete;
  ~PtyManager();

  // Starts a shell on a new terminal; its output, shell events and exit code go to the channel.
  Result<std::uint32_t> create(const PtyCreateRequest& request, Channel on_event);
  Status write(std::uint32_t id, std::string_view data);
  Status resize(std::uint32_t id, std::uint16_t cols, std::uint16_t rows);
  // Hangs up the shell and forgets the session; its reader still sends the exit once output ends.
  Status kill(std::uint32_t id);
  std::vector<PtySessionInfo> list();

  // Ends every live session; their last messages are still sent. Shells that ignore the hang-up
  // are killed, and the wait for them is bounded.
  void shutdown();
  // After a shutdown that did not end the process (a failed restart): new sessions work again.
  void resume();

 private:
  std::shared_ptr<Registry> registry_;
  std::atomic<std::uint32_t> next_id_{1};
};

}  // namespace app_lib::pty
