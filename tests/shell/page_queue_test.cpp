/*
 * Checks the queue between threads that send messages and the page that receives them. A sender
 * waits for room and pushes; the page's side takes a batch and reports it with done, which makes
 * room again. The epoch in a batch ties that report to the page it was handed to. The tests cover
 * order and bound under load, batching step by step, and release at shutdown.
 */
#include "shell/page_queue.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace app_lib::shell {
namespace {

PageMessage message(int n) { return PageMessage{1, 7, Json(n)}; }

TEST(PageQueue, PacedSenderKeepsEveryMessageInOrderWithinTheBound) {
  const struct {
    const char* name;
    std::size_t capacity;
    std::size_t batch_size;
  } cases[] = {
      {"batches smaller than the bound", 16, 4}, {"one batch fills the bound", 8, 8}, {"single messages", 1, 1}};
  for (const auto& c : cases) {
    PageQueue queue(c.capacity, c.batch_size);
    constexpr int kCount = 5000;
    std::size_t sent = 0;  // read by the page's side only while the sender waits or between its pushes
    std::mutex sent_mutex;
    std::thread sender([&] {
      for (int n = 0; n < kCount; ++n) {
        // Waits before locking: a sender waiting with the mutex held would stop the page's side at
        // its own lock, before the done call that makes room.
        queue.wait_for_room();
        const std::lock_guard lock(sent_mutex);
        queue.push(message(n));
        ++sent;
      }
    });
    std::vector<int> seen;
    while (seen.size() < static_cast<std::size_t>(kCount)) {
      auto batch = queue.take(false);
      if (!batch) continue;
      EXPECT_LE(batch->messages.size(), c.batch_size) << c.name;
      {
        const std::lock_guard lock(sent_mutex);
        // The batch just taken is not in seen yet, so the difference counts queued messages and
        // those with the page together.
        EXPECT_LE(sent - seen.size(), c.capacity) << c.name << ": a sender went past the bound";
      }
      for (const auto& m : batch->messages) seen.push_back(m.message.get<int>());
      queue.done(batch->epoch, batch->messages.size());
    }
    sender.join();
    std::vector<int> expected(kCount);
    for (int n = 0; n < kCount; ++n) expected[n] = n;
    EXPECT_EQ(seen, expected) << c.name << ": none merged, dropped or reordered";
  }
}

// With batches of two, messages 1 and 2 go out first. The forced take then hands over 3 and 4
// although the first batch is not done, and 5 waits until the page is forgotten.
TEST(PageQueue, BatchesWithThePage) {
  PageQueue queue(100, 2);
  EXPECT_TRUE(queue.push(message(1))) << "the first message schedules a delivery";
  EXPECT_FALSE(queue.push(message(2))) << "one is scheduled already";
  queue.push(message(3));
  auto first = queue.take(false);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->messages.size(), 2u);
  EXPECT_FALSE(queue.take(false)) << "one batch at a time";
  EXPECT_TRUE(queue.push(message(4))) << "taking none ended the scheduled delivery";
  auto forced = queue.take(true);
  ASSERT_TRUE(forced) << "an answer's messages go before it, whatever is with the page";
  EXPECT_EQ(forced->messages.front().message, 3);
  queue.push(message(5));
  EXPECT_FALSE(queue.take(false)) << "two batches with the page";
  queue.forget_handed();
  queue.done(first->epoch, first->messages.size());  // a page that is gone answers late: nothing counts twice
  // Messages 5 and 6 are now waiting and make up the next batch.
  queue.push(message(6));
  auto next = queue.take(false);
  ASSERT_TRUE(next) << "a page that is gone holds nothing back";
  EXPECT_EQ(next->messages.size(), 2u);
  queue.done(next->epoch, next->messages.size());
  queue.push(message(7));
  EXPECT_TRUE(queue.take(false)) << "the late answer of the gone page took no room from the new one";
}

TEST(PageQueue, ReleasedSendersDoNotWait) {
  // The bound is 2 and nothing is taken while the sender runs, so without the release it would
  // wait for ever before its third push.
  PageQueue queue(2, 1);
  std::thread sender([&] {
    for (int n = 0; n < 10; ++n) {
      queue.wait_for_room();
      queue.push(message(n));
    }
  });
  queue.release();  // the main loop delivers no more (shutdown): the sender goes on, nothing taken
  sender.join();
  // Released senders still queue their messages. Forced takes collect them one at a time without
  // any done, and all ten are there.
  std::size_t left = 0;
  while (auto batch = queue.take(true)) left += batch->messages.size();
  EXPECT_EQ(left, 10u);
}

}  // namespace
}  // namespace app_lib::shell
