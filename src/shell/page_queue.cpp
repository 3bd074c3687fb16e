/*
 * Keeps messages in arrival order under one mutex and counts those handed out until done() gives
 * them back. After push() answers true, scheduled_ stays set until take() yields nothing, so one
 * delivery runs at a time.
 */
#include "shell/page_queue.hpp"

#include <algorithm>
#include <utility>

namespace app_lib::shell {

bool PageQueue::push(PageMessage message) {
  const std::lock_guard lock(mutex_);
  queued_.push_back(std::move(message));
  return !std::exchange(scheduled_, true);
}

void PageQueue::wait_for_room() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return has_room(); });
}

std::optional<PageQueue::Batch> PageQueue::take(bool even_if_busy) {
  const std::lock_guard lock(mutex_);
  if (queued_.empty() || (handed_ > 0 && !even_if_busy)) {
    // Messages may remain behind a busy batch: take() must be called again after done().
    scheduled_ = false;
    return std::nullopt;
  }
  const std::size_t count = std::min(batch_size_, queued_.size());
  Batch batch{{}, epoch_};
  batch.messages.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    batch.messages.push_back(std::move(queued_.front()));
    queued_.pop_front();
  }
  handed_ += count;
  return batch;
}

void PageQueue::done(std::uint64_t epoch, std::size_t count) {
  {
    const std::lock_guard lock(mutex_);
    // Batches from before forget_handed() carry an older epoch and are already uncounted; min()
    // keeps the unsigned count from wrapping.
    if (epoch == epoch_) handed_ -= std::min(handed_, count);
  }
  room_.notify_all();
}

void PageQueue::forget_handed() {
  {
    const std::lock_guard lock(mutex_);
    handed_ = 0;
    ++epoch_;
  }
  room_.notify_all();
}

void PageQueue::release() {
  {
    const std::lock_guard lock(mutex_);
    released_ = true;
  }
  room_.notify_all();
}

void PageQueue::pace() {
  const std::lock_guard lock(mutex_);
  released_ = false;
}

}  // namespace app_lib::shell
