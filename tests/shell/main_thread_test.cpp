#include "shell/main_thread.hpp"

#include "shell/bridge_worker.hpp"
#include "shell/main_thread_ref.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace app_lib::shell {
namespace {

// Runs the default main context here until `done` holds, for at most five seconds.
template <typename Predicate>
void iterate_until(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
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


// Where a main-thread object's last reference went (the thread its weak-reference notification ran on).
struct Finalized {
  std::atomic<bool> done{false};
  std::thread::id on;
};

GObject* watched_object(Finalized& finalized) {
  auto* object = static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr));
  g_object_weak_ref(
      object,
      [](gpointer data, GObject*) {
        auto* f = static_cast<Finalized*>(data);
        f->on = std::this_thread::get_id();
        f->done = true;
      },
      &finalized);
  return object;
}

// A bridge call's request: the worker holds it while the command runs and posts the answer, which runs
// on the main thread. Whichever side lets go last, the request is released on the main thread.
TEST(MainThreadRef, TheLastReferenceIsReleasedOnTheMainThread) {
  const struct {
    const char* name;
    bool worker_lets_go_last;
  } cases[] = {
      {"the worker's copy outlives the posted answer", true},
      {"the answer on the main thread lets go last", false},
  };
  ASSERT_TRUE(g_main_context_acquire(nullptr));
  for (const auto& c : cases) {
    Finalized finalized;
    GObject* object = watched_object(finalized);
    auto held = std::make_shared<MainThreadRef<GObject>>(object);
    g_object_unref(object);  // the holder's reference is the only one left
    std::atomic<bool> answered{false};
    {
      BridgeWorker worker;
      worker.post([held = std::move(held), &answered, last = c.worker_lets_go_last]() mutable {
        auto for_answer = last ? held : std::move(held);
        run_on_main([for_answer = std::move(for_answer), &answered]() mutable {
          EXPECT_NE(for_answer->get(), nullptr);
          for_answer.reset();
          answered = true;
        });
        // The worker keeps its copy until the answer has run and dropped the other one.
        while (last && !answered.load()) std::this_thread::yield();
      });
      iterate_until([&] { return answered.load(); });
      ASSERT_TRUE(answered.load()) << c.name;
    }
    iterate_until([&] { return finalized.done.load(); });
    ASSERT_TRUE(finalized.done.load()) << c.name;
    EXPECT_EQ(finalized.on, std::this_thread::get_id()) << c.name << ": released off the main thread";
  }
  g_main_context_release(nullptr);
}

}  // namespace
}  // namespace app_lib::shell
