/*
 * Runs queued tasks on threads of their own and pairs two such workers into lanes. post() fills
 * the queue and wakes the loop, which takes one task, runs it and then signals that it is done.
 * One mutex per worker guards its queue, flags and counts; wake_ is for the loop, idle_ for those
 * waiting on it.
 */
#include "shell/bridge_worker.hpp"

#include <pthread.h>

#include <algorithm>

namespace app_lib::shell {

// thread_ is the last member declared, so the mutex, conditions and flags exist before the loop
// starts using them.
BridgeWorker::BridgeWorker(const char* thread_name) : thread_([this, thread_name] { loop(thread_name); }) {}

BridgeWorker::~BridgeWorker() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so the loop cannot check the flag, miss the notification and then sleep
    // on.
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
  thread_.join();
}

void BridgeWorker::post(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    ++posted_;
  }
  wake_.notify_one();
}

std::uint64_t BridgeWorker::posted() {
  const std::lock_guard lock(mutex_);
  return posted_;
}

void BridgeWorker::wait_done(std::uint64_t count) {
  std::unique_lock lock(mutex_);
  // A held worker runs nothing until it resumes: a restart holding it does not wait for this one.
  idle_.wait(lock, [&] { return stopping_ || held_ || done_ >= count; });
}

bool BridgeWorker::hold(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  held_ = true;
  idle_.notify_all();  // what waits for tasks to run stops waiting
  // Answers the condition's value when the wait ends, so false means a task was still running
  // after the bound.
  return idle_.wait_for(lock, bound, [this] { return !running_; });
}

void BridgeWorker::resume() {
  {
    const std::lock_guard lock(mutex_);
    held_ = false;
  }
  wake_.notify_one();
}

void BridgeWorker::drain() {
  std::unique_lock lock(mutex_);
  // The queue alone is not enough: the task in progress has already left it.
  idle_.wait(lock, [this] { return stopping_ || (!running_ && tasks_.empty()); });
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
    // Runs without the lock, so others can post meanwhile, as can the task itself. A task must not
    // throw, because an exception leaving a thread's function ends the process.
    task();
    {
      const std::lock_guard lock(mutex_);
      running_ = false;
      ++done_;
    }
    idle_.notify_all();
  }
}

// main_ is declared first and so destroyed last: a search task may still be waiting on it while
// search_ joins its thread.
BridgeLanes::BridgeLanes() : main_("ruvo-bridge"), search_("ruvo-search") {}

void BridgeLanes::post(Lane lane, std::function<void()> task) {
  if (lane == Lane::main) return main_.post(std::move(task));
  // The count is taken at posting time, but the wait happens on the search thread. With three main
  // tasks posted before, the search waits for done_ to reach 3; a fourth posted later does not
  // delay it.
  search_.post([this, before = main_.posted(), task = std::move(task)] {
    main_.wait_done(before);
    task();
  });
}

bool BridgeLanes::hold(std::chrono::milliseconds bound) {
  const auto start = std::chrono::steady_clock::now();
  const bool main_idle = main_.hold(bound);
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The search lane gets what is left: of 500 ms, 200 spent on the main lane leave 300. With
  // nothing left it is still held, and only its present state is checked.
  const bool search_idle = search_.hold(std::max(bound - spent, std::chrono::milliseconds(0)));
  return main_idle && search_idle;
}

void BridgeLanes::resume() {
  main_.resume();
  search_.resume();
}

void BridgeLanes::drain() {
  main_.drain();
  search_.drain();
}

}  // namespace app_lib::shell
