// The channels of one page: what a streaming command (a terminal reader, a watch) sends its messages
// into. A sender can outlive the shell (a reader still running after the shutdown grace), so channels
// post through a gate that the shell closes when it goes: after close() returns, nothing reaches it.
// A sender that paces itself waits at the gate for room in the shell's queue for the page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/channel.hpp"
#include "shell/page_queue.hpp"

namespace app_lib::shell {

class PageGate {
 public:
  // (page generation, channel id, message): delivers a message to the page it was sent for.
  using Post = std::function<void(std::uint64_t, std::uint32_t, const Json&)>;

  explicit PageGate(Post post, std::shared_ptr<PageQueue> room = nullptr)
      : post_(std::move(post)), room_(std::move(room)) {}
  PageGate(const PageGate&) = delete;
  PageGate& operator=(const PageGate&) = delete;

  // Posts while the gate is open; a message sent once it has closed is dropped.
  void post(std::uint64_t page, std::uint32_t channel_id, const Json& message);
  // Waits until the page's queue has room (at once with no queue, or once the gate has closed).
  void wait_for_room();
  // Waits for a post in progress, then drops every later one; lets every waiting sender go.
  void close();

 private:
  std::mutex mutex_;
  Post post_;
  std::shared_ptr<PageQueue> room_;
};

// The sink of the channels of one page generation; holds the gate, never the shell.
std::shared_ptr<ChannelSink> page_channels(std::shared_ptr<PageGate> gate, std::uint64_t page);

}  // namespace app_lib::shell
