// Files searched on worker threads, their results handed out in file order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ruvo/search_text.hpp"

namespace app_lib::ruvo {

// The search of one file, by its index; every thread makes one of its own.
using FileSearch = std::function<std::optional<TextSearch>(std::size_t index)>;
using MakeFileSearch = std::function<FileSearch()>;

// Starts a thread that runs `body`, or throws std::system_error when none can be started.
using StartThread = std::function<std::jthread(std::function<void()> body)>;
std::jthread start_thread(std::function<void()> body);

struct ParallelLimits {
  unsigned threads = 1;
  // The most files searched ahead of the one taken next.
  std::size_t look_ahead = 1;
  // The most results with matches that are being made or wait to be taken (what holds memory),
  // besides the one of the file taken next.
  std::size_t held = 1;
  // The most bytes those results may hold (by `held_bytes`). A result counts once it is made, so
  // each thread may go past this by the one result it was making.
  std::size_t held_bytes = static_cast<std::size_t>(-1);
};

// Tells a search that its files are still being listed.
struct StillListing {};

class ParallelSearch {
 public:
  // Searches files 0 to `count` - 1 on up to `limits.threads` threads. A thread that cannot be
  // started is done without; when none starts, `take` searches each file itself.
  ParallelSearch(std::size_t count, MakeFileSearch make, ParallelLimits limits,
                 const StartThread& start = start_thread);
  // The same for files that another thread is still listing: none is searched before `extend`
  // lets it, and the list ends with `finish`.
  ParallelSearch(StillListing, MakeFileSearch make, ParallelLimits limits, const StartThread& start = start_thread);
  ParallelSearch(const ParallelSearch&) = delete;
  ParallelSearch& operator=(const ParallelSearch&) = delete;
  ~ParallelSearch();

  // Files 0 to `count` - 1 are listed; `count` never goes down.
  void extend(std::size_t count);
  // No more files are listed.
  void finish();

  // Whether there is a file `index`, waiting while the list may still grow that far.
  bool has(std::size_t index);

  // The result of file `index` (one `has` answered true for), waiting for it; indexes are taken in
  // ascending order, each once. An exception thrown while that file was searched is thrown here,
  // on the taker's thread.
  std::optional<TextSearch> take(std::size_t index);

  std::size_t threads() const { return workers_.size(); }

 private:
  ParallelSearch(std::size_t count, bool listed, MakeFileSearch make, ParallelLimits limits,
                 const StartThread& start);
  struct Slot {
    std::size_t index = 0;
    bool done = false;
    std::optional<TextSearch> result;
    std::exception_ptr error;
    std::size_t bytes = 0;  // of the result, when it holds
    bool holds() const { return error || (result && result->match_count > 0); }
  };
  void work();
  // Whether the worker with file `index` goes on now: to search it, or to end past the last file.
  bool may_go_on(std::size_t index) const {
    return index < count_ ? room_for(index) : listed_;
  }
  // The file the taker needs next always has room, or results held ahead of it would block it.
  bool room_for(std::size_t index) const {
    return index < taken_ + slots_.size() &&
           ((held_ < held_limit_ && held_bytes_ < held_bytes_limit_) || index == taken_);
  }

  MakeFileSearch make_;
  FileSearch own_;  // the taker's search, when no thread started
  std::mutex mutex_;
  std::condition_variable ready_;  // a result came in, or files were listed: the taker waits
  std::condition_variable room_;   // a result was taken, or files were listed: workers wait
  std::size_t count_ = 0;          // files listed so far
  bool listed_ = false;            // no more come
  std::vector<Slot> slots_;        // file i waits in slot i % size
  const std::size_t held_limit_;
  const std::size_t held_bytes_limit_;
  std::atomic<std::size_t> next_{0};  // the next file a worker takes
  std::size_t taken_ = 0;             // files taken so far
  std::size_t held_ = 0;              // files being searched, and results with matches not yet taken
  std::size_t held_bytes_ = 0;        // what the results among those hold
  std::size_t awaited_ = 0;           // the file the taker waits for (or will wait for next)
  std::size_t waiting_ = 0;           // workers waiting for room
  std::atomic<bool> stop_{false};
  std::vector<std::jthread> workers_;  // last: started after, and joined before, the members above go
};

}  // namespace app_lib::ruvo
