// One thread that runs tasks one at a time, in arrival order: the program's own commands (the bridge
// worker), or a plug-in's long work.
#pragma once

#include <chrono>
#include <condition_variable>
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

 private:
  void loop(const char* thread_name);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  bool held_ = false;
  bool running_ = false;
  std::condition_variable idle_;
  std::thread thread_;
};

}  // namespace app_lib::shell
