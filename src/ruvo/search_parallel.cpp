#include "ruvo/search_parallel.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace app_lib::ruvo {

std::jthread start_thread(std::function<void()> body) { return std::jthread(std::move(body)); }

ParallelSearch::ParallelSearch(std::size_t count, MakeFileSearch make, ParallelLimits limits,
                               const StartThread& start)
    : count_(count), make_(std::move(make)), slots_(std::max<std::size_t>(1, limits.look_ahead)) {
  for (unsigned i = 0; i < limits.threads; ++i) {
    try {
      workers_.push_back(start([this] { work(); }));
    } catch (const std::system_error&) {
      break;  // the threads already started do the work
    }
  }
}

ParallelSearch::~ParallelSearch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
}

std::optional<TextSearch> ParallelSearch::take(std::size_t index) {
  if (workers_.empty()) {
    if (!own_) own_ = make_();
    return own_(index);
  }
  Slot taken;
  {
    std::unique_lock lock(mutex_);
    awaited_ = index;
    Slot& slot = slots_[index % slots_.size()];
    ready_.wait(lock, [&] { return slot.done && slot.index == index; });
    taken = std::exchange(slot, Slot{});
    taken_ = index + 1;
  }
  room_.notify_all();
  if (taken.error) std::rethrow_exception(taken.error);
  return std::move(taken.result);
}

void ParallelSearch::work() {
  // Whatever goes wrong on this thread is handed to the taker with the file it belongs to.
  std::exception_ptr broken;
  FileSearch search;
  try {
    search = make_();
  } catch (...) {
    broken = std::current_exception();
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    room_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + slots_.size(); });
    if (stop_ || next_ >= count_) return;
    Slot done;
    done.index = next_++;
    done.done = true;
    lock.unlock();
    if (broken) {
      done.error = broken;
    } else {
      try {
        done.result = search(done.index);
      } catch (...) {
        done.error = std::current_exception();
      }
    }
    lock.lock();
    const bool awaited = done.index == awaited_;
    slots_[done.index % slots_.size()] = std::move(done);
    if (awaited) ready_.notify_one();  // the taker wakes only for the file it waits for
  }
}

}  // namespace app_lib::ruvo
