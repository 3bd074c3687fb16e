/*
 * Checks what happens to messages sent from other threads while the shell goes away. A sink made
 * by page_channels is tied to one page and posts through a shared PageGate. Once the gate is
 * closed, sends are dropped, and close waits for a post that has already begun, so the post
 * function is not running after close returns.
 */
#include "shell/page_channels.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace app_lib::shell {
namespace {

using namespace std::chrono_literals;

struct Delivered {
  std::uint64_t page;
  std::uint32_t channel;
  Json message;
};

// Stands for the shell: owns the gate and closes it when it goes, as the real one does.
struct FakeShell {
  // The post function keeps a reference to the caller's vector, so the vector must outlive each
  // post.
  explicit FakeShell(std::vector<Delivered>& into)
      : gate(std::make_shared<PageGate>([&into](std::uint64_t page, std::uint32_t channel, const Json& message) {
          into.push_back({page, channel, message});
        })) {}
  ~FakeShell() { gate->close(); }
  std::shared_ptr<PageGate> gate;
};

TEST(PageChannels, ASenderThatOutlivesTheShellPostsNothing) {
  std::vector<Delivered> delivered;
  auto shell = std::make_unique<FakeShell>(delivered);
  std::shared_ptr<ChannelSink> sink = page_channels(shell->gate, 7);
  // A terminal reader's thread, still running when the shell is destroyed.
  std::promise<void> shell_gone;
  // The thread has its own copy of the sink, which therefore outlives the shell.
  std::thread reader([sink, gone = shell_gone.get_future()]() mutable {
    sink->send(3, Json("before"));
    gone.wait();
    sink->send(3, Json("after"));
  });
  for (int i = 0; i < 500 && delivered.empty(); ++i) std::this_thread::sleep_for(2ms);
  // Destroying the shell closes the gate before the promise is set, so "after" is certain to be
  // sent to a closed gate.
  shell.reset();
  shell_gone.set_value();
  reader.join();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].page, 7u);
  EXPECT_EQ(delivered[0].channel, 3u);
  EXPECT_EQ(delivered[0].message, Json("before"));
}

TEST(PageChannels, ClosingWaitsForAPostInProgress) {
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> finished_post{false};
  auto gate = std::make_shared<PageGate>([&](std::uint64_t, std::uint32_t, const Json&) {
    // A promise can be set only once, so a second call of this function would throw here.
    entered.set_value();
    released.wait();
    finished_post = true;
  });
  auto sink = page_channels(gate, 1);
  std::thread sender([&] { sink->send(1, Json(1)); });
  // The closer starts only when the post is known to be running.
  entered.get_future().wait();
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    gate->close();
    closed = true;
  });
  // Gives a close that does not wait enough time to return and set the flag.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(closed.load()) << "close() returned while the shell was still being posted into";
  release.set_value();
  closer.join();
  sender.join();
  EXPECT_TRUE(finished_post.load());
  sink->send(1, Json(2));  // closed: dropped, and the post function is not called again
}

}  // namespace
}  // namespace app_lib::shell
