// One thread that runs tasks one at a time, in arrival order: a lane of the program's own commands
// (the bridge workers), or a plug-in's long work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace app_lib::shell {

class BridgeWorker {
 public:
  explicit BridgeWorker(const char* thread_name = "ruvo-bridge");
  BridgeWorker(const BridgeWorker&) = delete;
  BridgeWorker& operator=(const BridgeWorker&) = delete;
  // Finishes the task in progress, drops the rest and joins the thread.
  ~BridgeWorker();

  void post(std::function<void()> task);

  // Takes no further task and waits, at most `bound`, for the one in progress to finish. Answers
  // whether the worker is idle; either way it stays held (tasks queue up) until resume().
  bool hold(std::chrono::milliseconds bound);
  void resume();
  // Waits until every task posted so far has run (the worker not held).
  void drain();
  // The number of tasks posted so far; waits (not while held) until that many have run.
  std::uint64_t posted();
  void wait_done(std::uint64_t count);

 private:
  void loop(const char* thread_name);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  bool held_ = false;
  bool running_ = false;
  std::uint64_t posted_ = 0;
  std::uint64_t done_ = 0;
  std::condition_variable idle_;
  std::thread thread_;
};

// The lanes the program's commands run on.
enum class Lane {
  main,    // every command but the two below, one at a time in arrival order
  search,  // `search_in_folder` and `replace_in_file`, the same way beside the main lane
};

// The two bridge workers: a long search holds up no command of the main lane, and a command of the
// search lane starts once the main lane's commands that arrived before it have run, so that it sees
// what they did (a search after a save finds the saved text).
class BridgeLanes {
 public:
  BridgeLanes();

  void post(Lane lane, std::function<void()> task);
  // Holds both lanes, waiting at most `bound` in all for the tasks they run; resume() ends the hold.
  bool hold(std::chrono::milliseconds bound);
  void resume();
  // Waits until every task posted to either lane so far has run.
  void drain();

 private:
  BridgeWorker main_;
  BridgeWorker search_;
};

}  // namespace app_lib::shell
