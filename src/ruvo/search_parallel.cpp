/*
 * Searches files on several threads and hands the results to one taker in file order. Workers
 * claim indexes from a shared counter, wait until the list and the limits let them go on, and
 * leave each result in a ring of slots, which the taker empties in ascending order. One mutex
 * guards the counts and slots; the searching itself runs outside it.
 */
#include "ruvo/search_parallel.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace app_lib::ruvo {

namespace {

// A search is background work: beside it a save, a read or a listing on the main lane (and the
// window) take the processor first.
constexpr int kSearchThreadNice = 10;

}  // namespace

// The priority is set from inside the new thread because on Linux it goes by thread id, leaving
// the other threads as they are. If that fails, the body runs all the same.
std::jthread start_thread(std::function<void()> body) {
  return std::jthread([body = std::move(body)] {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kSearchThreadNice);
    body();
  });
}

ParallelSearch::ParallelSearch(std::size_t count, MakeFileSearch make, ParallelLimits limits, const StartThread& start)
    : ParallelSearch(count, true, std::move(make), limits, start) {}

ParallelSearch::ParallelSearch(StillListing, MakeFileSearch make, ParallelLimits limits, const StartThread& start)
    : ParallelSearch(0, false, std::move(make), limits, start) {}

ParallelSearch::ParallelSearch(std::size_t count, bool listed, MakeFileSearch make, ParallelLimits limits,
                               const StartThread& start)
    : make_(std::move(make)),
      count_(count),
      listed_(listed),
      slots_(std::max<std::size_t>(1, limits.look_ahead)),
      held_limit_(std::max<std::size_t>(1, limits.held)),
      held_bytes_limit_(std::max<std::size_t>(1, limits.held_bytes)) {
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
    // Set under the lock, so that a worker between testing its condition and going to sleep cannot
    // miss the wake-up. The workers are then joined as the members go.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
}

void ParallelSearch::extend(std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    if (count <= count_) return;
    count_ = count;
  }
  ready_.notify_one();
  room_.notify_all();
}

void ParallelSearch::finish() {
  {
    std::lock_guard lock(mutex_);
    listed_ = true;
  }
  ready_.notify_one();
  room_.notify_all();
}

bool ParallelSearch::has(std::size_t index) {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return index < count_ || listed_; });
  return index < count_;
}

std::optional<TextSearch> ParallelSearch::take(std::size_t index) {
  if (workers_.empty()) {
    if (!own_) own_ = make_();
    return own_(index);
  }
  Slot taken;
  bool wake = false;
  {
    std::unique_lock lock(mutex_);
    // A worker that finishes this file later sees the number and wakes the taker; a result already
    // in its slot is found without waiting.
    awaited_ = index;
    Slot& slot = slots_[index % slots_.size()];
    ready_.wait(lock, [&] { return slot.done && slot.index == index; });
    taken = std::exchange(slot, Slot{});
    // This moves the window on: with 4 slots and 3 files taken, files 3 to 6 may be searched,
    // while file 7 waits until file 3 has left slot 3.
    taken_ = index + 1;
    if (taken.holds()) {
      --held_;
      held_bytes_ -= taken.bytes;
    }
    wake = waiting_ > 0;
  }
  if (wake) room_.notify_all();
  // Thrown only after the slot and the counts are settled, so the workers can go on.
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
    // The worker still claims files and answers each with this exception; if it just ended, a
    // taker could wait for ever.
    broken = std::current_exception();
  }
  while (!stop_) {
    const std::size_t index = next_.fetch_add(1);
    {
      std::unique_lock lock(mutex_);
      if (!may_go_on(index)) {
        ++waiting_;
        room_.wait(lock, [&] { return stop_ || may_go_on(index); });
        --waiting_;
      }
      if (stop_ || index >= count_) return;
      // Counted before the search starts, so that files under way cannot together overrun the
      // limit.
      ++held_;  // until the result proves empty, or is taken
    }
    Slot done;
    done.index = index;
    done.done = true;
    if (broken) {
      done.error = broken;
    } else {
      try {
        done.result = search(index);
        if (done.result) done.bytes = held_bytes(*done.result);
      } catch (...) {
        done.error = std::current_exception();
      }
    }
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      // A result without matches gives its place back at once; one with matches or an error keeps
      // it until taken.
      if (!done.holds()) {
        --held_;
        wake = waiting_ > 0;
      } else {
        held_bytes_ += done.bytes;
      }
      const bool awaited = index == awaited_;
      slots_[index % slots_.size()] = std::move(done);
      if (awaited) ready_.notify_one();  // the taker wakes only for the file it waits for
    }
    if (wake) room_.notify_all();
  }
}

}  // namespace app_lib::ruvo
