#include "shell/bridge_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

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

// A task on the search lane holds up nothing on the main lane; a hold waits for both lanes.
TEST(BridgeLanes, TheMainLaneRunsBesideALongSearch) {
  BridgeLanes lanes;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<void> searching;
  std::promise<void> saved;
  std::vector<std::string> order;
  std::mutex order_mutex;
  const auto note = [&](std::string what) {
    const std::lock_guard lock(order_mutex);
    order.push_back(std::move(what));
  };
  lanes.post(Lane::search, [&] {
    searching.set_value();
    released.wait();
    note("search");
  });
  searching.get_future().wait();
  lanes.post(Lane::main, [&] {
    note("save");
    saved.set_value();
  });
  saved.get_future().wait();  // answered while the search still runs
  EXPECT_FALSE(lanes.hold(20ms));
  lanes.resume();
  release.set_value();
  lanes.drain();
  EXPECT_EQ(order, (std::vector<std::string>{"save", "search"}));
  EXPECT_TRUE(lanes.hold(0ms));
  lanes.resume();
}

// A search starts once the commands of the main lane that came before it have run: it sees them.
TEST(BridgeLanes, ASearchStartsAfterTheMainLanesEarlierCommands) {
  BridgeLanes lanes;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::vector<std::string> order;
  std::mutex order_mutex;
  const auto note = [&](std::string what) {
    const std::lock_guard lock(order_mutex);
    order.push_back(std::move(what));
  };
  lanes.post(Lane::main, [&] {
    released.wait();
    note("save");
  });
  lanes.post(Lane::search, [&] { note("search"); });
  std::this_thread::sleep_for(50ms);
  release.set_value();
  lanes.drain();
  EXPECT_EQ(order, (std::vector<std::string>{"save", "search"}));
}

}  // namespace
}  // namespace app_lib::shell
