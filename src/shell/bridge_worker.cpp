#include "shell/bridge_worker.hpp"

#include <pthread.h>

namespace app_lib::shell {

BridgeWorker::BridgeWorker(const char* thread_name) : thread_([this, thread_name] { loop(thread_name); }) {}

BridgeWorker::~BridgeWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void BridgeWorker::post(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

bool BridgeWorker::hold(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  held_ = true;
  return idle_.wait_for(lock, bound, [this] { return !running_; });
}

void BridgeWorker::resume() {
  {
    const std::lock_guard lock(mutex_);
    held_ = false;
  }
  wake_.notify_one();
}

void BridgeWorker::loop(const char* thread_name) {
  pthread_setname_np(pthread_self(), thread_name);
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || (!held_ && !tasks_.empty()); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      running_ = true;
    }
    task();
    {
      const std::lock_guard lock(mutex_);
      running_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace app_lib::shell
