#include "shell/bridge_worker.hpp"

#include <pthread.h>

namespace app_lib::shell {

BridgeWorker::BridgeWorker() : thread_([this] { loop(); }) {}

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

void BridgeWorker::loop() {
  pthread_setname_np(pthread_self(), "ruvo-bridge");
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace app_lib::shell
