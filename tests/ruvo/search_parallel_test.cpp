// The parallel search of files: results in file order, a bounded look-ahead, threads that cannot
// start and searches that throw.
#include "ruvo/search_parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "lib/dispatch.hpp"

namespace app_lib::ruvo {
namespace {

// A file's result names the file: as many matches as its index.
MakeFileSearch numbered(std::atomic<std::size_t>& started) {
  return [&started]() -> FileSearch {
    return [&started](std::size_t index) -> std::optional<TextSearch> {
      ++started;
      if (index % 3 == 2) return std::nullopt;
      TextSearch found;
      found.match_count = index;
      return found;
    };
  };
}

void expect_in_order(ParallelSearch& search, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto found = search.take(i);
    ASSERT_EQ(found.has_value(), i % 3 != 2) << i;
    if (found) {
      EXPECT_EQ(found->match_count, i);
    }
  }
}

// Starts the first `allowed` threads, then fails as a process at its thread limit does.
StartThread failing_after(unsigned allowed) {
  return [allowed, started = 0U](std::function<void()> body) mutable {
    if (started++ >= allowed) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::jthread(std::move(body));
  };
}

TEST(ParallelSearch, AnswersInFileOrderWhateverTheThreads) {
  for (const unsigned threads : {1U, 3U, 8U}) {
    SCOPED_TRACE(threads);
    std::atomic<std::size_t> started = 0;
    ParallelSearch search(300, numbered(started), {threads, 5, 2});
    EXPECT_EQ(search.threads(), threads);
    expect_in_order(search, 300);
  }
}

// Waits until `started` reaches `expected`, then a while longer for it to go past.
void settle(const std::atomic<std::size_t>& started, std::size_t expected) {
  for (int i = 0; i < 1000 && started < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(ParallelSearch, HoldsNoMoreResultsWithMatchesThanItsBound) {
  std::atomic<std::size_t> started = 0;
  const MakeFileSearch make = [&started]() -> FileSearch {
    return [&started](std::size_t index) -> std::optional<TextSearch> {
      ++started;
      TextSearch found;
      found.match_count = index + 1;
      return found;
    };
  };
  ParallelSearch search(500, make, {4, 64, 8});
  // Nothing is taken yet: the threads stop once eight results wait. The file taken next always has
  // room, so it comes on top when the thread that drew it started it last.
  settle(started, 8);
  EXPECT_GE(started.load(), 8U);
  EXPECT_LE(started.load(), 9U);
  // One taken frees room for one more (and again the file taken next may come on top).
  ASSERT_TRUE(search.take(0).has_value());
  settle(started, 9);
  EXPECT_GE(started.load(), 9U);
  EXPECT_LE(started.load(), 10U);
  for (std::size_t i = 1; i < 500; ++i) EXPECT_EQ(search.take(i)->match_count, i + 1);
  EXPECT_EQ(started.load(), 500U);
}

TEST(ParallelSearch, HoldsNoMoreBytesOfResultsThanItsBound) {
  std::atomic<std::size_t> started = 0;
  const MakeFileSearch make = [&started]() -> FileSearch {
    return [&started](std::size_t index) -> std::optional<TextSearch> {
      ++started;
      TextSearch found;
      found.match_count = 1;
      found.lines.push_back(SearchLine{static_cast<std::uint32_t>(index + 1), std::string(1000, 'a'), {{0, 1}}, {}});
      return found;
    };
  };
  const std::size_t each = held_bytes(make()(0).value());
  started = 0;
  ParallelSearch search(500, make, {4, 400, 400, 10 * each});
  // Ten results fill the bound; each of the other three threads may have been making one more.
  settle(started, 10);
  EXPECT_GE(started.load(), 10U);
  EXPECT_LE(started.load(), 13U);
  for (std::size_t i = 0; i < 500; ++i) EXPECT_EQ(search.take(i)->lines.at(0).line, i + 1);
  EXPECT_EQ(started.load(), 500U);
}

TEST(ParallelSearch, SearchesNoFurtherAheadThanItsLookAhead) {
  std::atomic<std::size_t> started = 0;
  const MakeFileSearch make = [&started]() -> FileSearch {
    return [&started](std::size_t) -> std::optional<TextSearch> {
      ++started;
      return std::nullopt;  // results without matches hold nothing, but count as files ahead
    };
  };
  ParallelSearch search(500, make, {4, 64, 8});
  settle(started, 64);
  EXPECT_EQ(started.load(), 64U);
  for (std::size_t i = 0; i < 500; ++i) EXPECT_FALSE(search.take(i).has_value());
}

TEST(ParallelSearch, SearchesFilesOnlyOnceTheyAreListed) {
  for (const unsigned threads : {0U, 1U, 4U}) {
    SCOPED_TRACE(threads);
    std::atomic<std::size_t> listed = 0;
    std::atomic<bool> unlisted_searched = false;
    const MakeFileSearch make = [&]() -> FileSearch {
      return [&](std::size_t index) -> std::optional<TextSearch> {
        if (index >= listed) unlisted_searched = true;
        TextSearch found;
        found.match_count = index + 1;
        return found;
      };
    };
    ParallelSearch search(StillListing{}, make, {4, 8, 4}, failing_after(threads));
    std::jthread lister([&] {
      for (std::size_t count = 1; count <= 50; ++count) {
        listed = count;
        search.extend(count);
        if (count % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      search.finish();
    });
    std::size_t taken = 0;
    for (std::size_t i = 0; search.has(i); ++i, ++taken) EXPECT_EQ(search.take(i)->match_count, i + 1);
    EXPECT_EQ(taken, 50U);
    EXPECT_FALSE(unlisted_searched);
  }
}

TEST(ParallelSearch, AListThatEndsEmptyHasNoFiles) {
  std::atomic<std::size_t> started = 0;
  ParallelSearch search(StillListing{}, numbered(started), {4, 8, 4});
  search.finish();
  EXPECT_FALSE(search.has(0));
  EXPECT_EQ(started.load(), 0U);
}

TEST(ParallelSearch, GoesOnWithTheThreadsThatStarted) {
  for (const unsigned allowed : {0U, 1U, 2U}) {
    SCOPED_TRACE(allowed);
    std::atomic<std::size_t> started = 0;
    ParallelSearch search(100, numbered(started), {4, 4, 4}, failing_after(allowed));
    EXPECT_EQ(search.threads(), allowed);
    expect_in_order(search, 100);
  }
}

TEST(ParallelSearch, AnExceptionInASearchThreadReachesTheTaker) {
  for (const unsigned threads : {0U, 1U, 4U}) {
    SCOPED_TRACE(threads);
    const MakeFileSearch make = [] {
      return [](std::size_t index) -> std::optional<TextSearch> {
        if (index == 5) throw std::runtime_error("out of memory in file 5");
        return TextSearch{};
      };
    };
    ParallelSearch search(50, make, {4, 4, 4}, failing_after(threads));
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(search.take(i).has_value());
    // The command's error, as the dispatcher answers any exception that leaves a command.
    const Reply reply = guarded([&]() -> Reply {
      (void)search.take(5);
      return Reply::null();
    });
    EXPECT_EQ(reply.error_text(), "internal error: out of memory in file 5");
  }
}

TEST(ParallelSearch, AThreadThatCannotMakeItsSearchAnswersTheError) {
  const MakeFileSearch make = []() -> FileSearch { throw std::bad_alloc(); };
  ParallelSearch search(20, make, {2, 4, 4});
  EXPECT_THROW((void)search.take(0), std::bad_alloc);
}

}  // namespace
}  // namespace app_lib::ruvo
