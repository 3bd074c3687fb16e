#include "shell/bridge_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace app_lib::shell {
namespace {

using namespace std::chrono_literals;

TEST(BridgeWorker, HoldWaitsForTheRunningTaskAndQueuesTheRest) {
  BridgeWorker worker;
  std::promise<void> release;
  std::promise<void> started;
  auto released = release.get_future().share();
  std::atomic<int> finished{0};
  worker.post([&] {
    started.set_value();
    released.wait();
    finished++;
  });
  started.get_future().wait();
  EXPECT_FALSE(worker.hold(50ms));  // the bound runs out while the task runs
  worker.post([&] { finished += 10; });
  release.set_value();
  EXPECT_TRUE(worker.hold(5s));
  EXPECT_EQ(finished.load(), 1);  // the running task completed; the new one waits
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(finished.load(), 1);
  worker.resume();
  for (int i = 0; i < 200 && finished.load() != 11; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(finished.load(), 11);
}

TEST(BridgeWorker, HoldOfAnIdleWorkerAnswersAtOnce) {
  BridgeWorker worker;
  EXPECT_TRUE(worker.hold(0ms));
  worker.resume();
}

}  // namespace
}  // namespace app_lib::shell
