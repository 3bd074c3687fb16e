#include "shell/main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace app_lib::shell {
namespace {

// Runs the default main context here until `done` holds, for at most a few hundred iterations.
template <typename Predicate>
void iterate_until(Predicate done) {
  for (int i = 0; i < 500 && !done(); ++i) g_main_context_iteration(nullptr, FALSE);
}

TEST(MainThread, TasksFromOtherThreadsRunWhereTheMainContextIsIterated) {
  const struct {
    const char* name;
    bool loop_running;  // whether this thread holds the default main context while the task is posted
  } cases[] = {
      {"while the loop runs", true},
      {"while nobody iterates the context (before or after the loop)", false},
  };
  for (const auto& c : cases) {
    if (c.loop_running) {
      ASSERT_TRUE(g_main_context_acquire(nullptr)) << c.name;
    }
    std::atomic<bool> ran{false};
    std::thread::id ran_on;
    std::thread poster([&] {
      run_on_main([&] {
        ran_on = std::this_thread::get_id();
        ran = true;
      });
    });
    poster.join();
    EXPECT_FALSE(ran.load()) << c.name << ": the task ran on the posting thread";
    iterate_until([&] { return ran.load(); });
    EXPECT_TRUE(ran.load()) << c.name;
    EXPECT_EQ(ran_on, std::this_thread::get_id()) << c.name;
    if (c.loop_running) g_main_context_release(nullptr);
  }
}

TEST(MainThread, ATaskPostedOnTheLoopsOwnThreadRunsAtOnce) {
  ASSERT_TRUE(g_main_context_acquire(nullptr));
  bool ran = false;
  run_on_main([&] { ran = true; });
  EXPECT_TRUE(ran);
  g_main_context_release(nullptr);
}

}  // namespace
}  // namespace app_lib::shell
