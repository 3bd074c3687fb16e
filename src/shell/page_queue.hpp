// The messages waiting for the page (events, channel messages), bounded for the senders that pace
// themselves: a terminal's reader waits for room instead of piling its output up in memory. The page
// is handed batches of at most a few messages, one batch at a time, so that no delivery holds the main
// thread long and the page's process is never sent more than it has taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "core/json.hpp"

namespace app_lib::shell {

struct PageMessage {
  std::uint64_t generation;  // the page it was sent for
  std::uint32_t callback;    // the page's callback id
  Json message;
};

class PageQueue {
 public:
  struct Batch {
    std::vector<PageMessage> messages;
    std::uint64_t epoch;  // hand it back to done()
  };

  // Senders that wait do so while `capacity` messages are queued or with the page; a batch holds at
  // most `batch_size`.
  PageQueue(std::size_t capacity, std::size_t batch_size) : capacity_(capacity), batch_size_(batch_size) {}
  PageQueue(const PageQueue&) = delete;
  PageQueue& operator=(const PageQueue&) = delete;

  // Queues a message, never waiting. Answers whether a delivery is to be scheduled (none is yet).
  bool push(PageMessage message);
  // Waits until there is room, or until waiting is released.
  void wait_for_room();
  // The next batch, taken out of the queue; none when the queue is empty, or when a batch is still
  // with the page and `even_if_busy` is false. Taking none ends the scheduled delivery.
  std::optional<Batch> take(bool even_if_busy);
  // The page has run a batch of `count` messages (or it was dropped): room for as many.
  void done(std::uint64_t epoch, std::size_t count);
  // The page is gone: what it had been handed counts no more (batches it will never answer).
  void forget_handed();
  // While released (the main loop no longer delivers: shutdown, a restart), nobody waits.
  void release();
  void pace();

 private:
  bool has_room() const { return released_ || queued_.size() + handed_ < capacity_; }

  const std::size_t capacity_;
  const std::size_t batch_size_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::deque<PageMessage> queued_;
  std::size_t handed_ = 0;  // messages with the page, not yet done
  std::uint64_t epoch_ = 0;
  bool scheduled_ = false;
  bool released_ = false;
};

}  // namespace app_lib::shell
