/*
 * Exercises writing with a bounded wait and reading with a size limit on real descriptors: pipes,
 * temporary files, a folder and a device. Pipes give the tests control over when a write would
 * block and when a reader meets the end, so the order in which their ends are closed matters
 * throughout. Most checks are tables of cases, each run on a new pipe or tree.
 */
#include "core/fd_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <variant>

#include "core/unique_fd.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::support {
namespace {

using namespace std::chrono_literals;

// A pipe whose write end never blocks.
struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

Pipe open_pipe() {
  int ends[2];
  // Both ends are non-blocking. On failure the descriptors stay invalid, which the write test
  // checks before using them.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return {};
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

std::size_t pipe_capacity(const Pipe& pipe) {
  return static_cast<std::size_t>(fcntl(pipe.write_end.get(), F_GETPIPE_SZ));
}

// Reads everything until the write end closes.
std::string drain(int fd) {
  // Clears O_NONBLOCK, so read waits for more data; otherwise an empty pipe would end the loop
  // before the writer is done.
  fcntl(fd, F_SETFL, 0);
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

TEST(WriteAll, WritesEverythingOrNamesWhyNot) {
  struct Case {
    const char* what;
    std::chrono::milliseconds wait;
    std::size_t pipe_multiple;  // bytes written, in pipe capacities (0: one short line)
    bool reader;                // a thread drains the pipe meanwhile
    int expected;
  };
  const Case cases[] = {
      {"what fits goes through without waiting", NO_WAIT, 0, false, 0},
      {"a full pipe fails at once without a wait", NO_WAIT, 2, false, EAGAIN},
      {"a full pipe nobody reads fails once the wait runs out", 20ms, 2, false, EAGAIN},
      {"a reader that takes the bytes lets a long write through", 10s, 4, true, 0},
  };
  for (const Case& c : cases) {
    Pipe pipe = open_pipe();
    ASSERT_TRUE(pipe.write_end.valid()) << c.what;
    // Sizes follow the real capacity: with a pipe of 65536 bytes, a multiple of 2 gives 131072
    // bytes, twice what fits, so the write must meet a full pipe.
    const std::string bytes =
        c.pipe_multiple == 0 ? std::string("hello\n") : std::string(c.pipe_multiple * pipe_capacity(pipe), 'x');
    std::string received;
    std::thread reader;
    // Started before the write, because four capacities get through only while someone empties the
    // pipe.
    if (c.reader) reader = std::thread([&] { received = drain(pipe.read_end.get()); });
    EXPECT_EQ(write_all(pipe.write_end.get(), bytes, c.wait), c.expected) << c.what;
    // Must come before the join: drain() returns only at end of file, which needs the write end
    // closed.
    pipe.write_end.reset();
    if (reader.joinable()) reader.join();
    if (c.expected == 0) {
      // Without a reader the short line is still held in the pipe and can be read after the write
      // end is closed.
      if (!c.reader) received = drain(pipe.read_end.get());
      EXPECT_EQ(received, bytes) << c.what;
    }
  }
}

TEST(WriteAll, AnswersTheSystemErrorOfAFailedWrite) {
  test_util::TempTree tree;
  const std::string path = tree.file("read-only.txt", "kept");
  // The file opens without trouble, so the error can only come from the write itself.
  const UniqueFd read_only(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(write_all(read_only.get(), "more", NO_WAIT), EBADF);
  EXPECT_EQ(test_util::read_bytes(path), "kept");
}

// What a capped read answered, as one comparable line.
std::string outcome(const CappedRead& read) {
  // Turns each alternative into text, so that one string per case states both the kind of result
  // and its number.
  if (const auto* bytes = std::get_if<std::string>(&read)) return "bytes " + std::to_string(bytes->size());
  if (const auto* large = std::get_if<ReadTooLarge>(&read)) return "too large " + std::to_string(large->size);
  return "failed " + std::to_string(std::get<ReadFailed>(read).error_number);
}

TEST(ReadCapped, ReadsUpToTheLimitAndNoFurther) {
  constexpr std::uint64_t limit = 200000;  // several read chunks
  struct Case {
    const char* what;
    // Opens the descriptor inside the tree made for the case, which does not exist yet when the
    // table is built.
    std::function<UniqueFd(const test_util::TempTree&)> open;
    std::string expected;
  };
  const auto file = [](std::string content) {
    // Captures the content by value, as the outer parameter is gone when the case runs.
    return [content](const test_util::TempTree& tree) {
      return UniqueFd(::open(tree.file("file", content).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    };
  };
  const Case cases[] = {
      {"an empty file", file(""), "bytes 0"},
      {"a small file", file("# title\n"), "bytes 8"},
      {"exactly the limit", file(std::string(limit, 'a')), "bytes 200000"},
      {"one byte over answers the size", file(std::string(limit + 1, 'a')), "too large 200001"},
      {"a folder fails with the system's error",
       [](const test_util::TempTree& tree) {
         // Opening a folder for reading succeeds; it is reading from it that fails with EISDIR.
         return UniqueFd(::open(tree.folder("folder").c_str(), O_RDONLY | O_CLOEXEC));
       },
       "failed " + std::to_string(EISDIR)},
      {"an endless device stops one byte over the limit",
       [](const test_util::TempTree&) { return UniqueFd(::open("/dev/zero", O_RDONLY | O_CLOEXEC)); },
       "too large 200001"},
      {"a pipe that reports no size is read to its end",
       [](const test_util::TempTree&) {
         Pipe pipe = open_pipe();
         const std::string bytes(100000, 'p');
         // Enlarged to 1048576 bytes first: nobody reads during the write, so all 100000 bytes
         // must fit at once.
         fcntl(pipe.write_end.get(), F_SETPIPE_SZ, 1 << 20);
         if (write_all(pipe.write_end.get(), bytes, NO_WAIT) != 0) return UniqueFd();
         // Only the read end leaves; the write end closes with `pipe`, so the reader finds 100000
         // bytes and then the end.
         return std::move(pipe.read_end);
       },
       "bytes 100000"},
  };
  for (const Case& c : cases) {
    test_util::TempTree tree;
    const UniqueFd fd = c.open(tree);
    ASSERT_TRUE(fd.valid()) << c.what;
    EXPECT_EQ(outcome(read_capped(fd.get(), limit)), c.expected) << c.what;
  }
}

TEST(ReadCapped, KeepsTheBytesExactly) {
  test_util::TempTree tree;
  // The length is given because the text holds a zero byte, where a plain C string would stop. The
  // ten bytes also equal the limit below, which must still be accepted.
  const std::string raw("\x89PNG\r\n\x1A\n\0\xFF", 10);
  const UniqueFd fd(::open(tree.file("raw.png", raw).c_str(), O_RDONLY | O_CLOEXEC));
  const CappedRead read = read_capped(fd.get(), 10);
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), raw);
}

TEST(ReadCapped, ReadsIntoAKeptBufferOneFileAfterAnother) {
  test_util::TempTree tree;
  const std::string large(100000, 'l');
  Pipe pipe = open_pipe();
  fcntl(pipe.write_end.get(), F_SETPIPE_SZ, 1 << 20);
  ASSERT_EQ(write_all(pipe.write_end.get(), std::string(20000, 'p'), NO_WAIT), 0);
  // Lets go of the write end, so the last step finds the end after 20000 bytes and not an open,
  // empty pipe.
  pipe.write_end = UniqueFd();
  struct Step {
    UniqueFd fd;
    std::string expected;
  };
  // The largest file comes first, so the later and shorter reads run in a buffer that has already
  // grown.
  Step steps[] = {
      {UniqueFd(::open(tree.file("large.md", large).c_str(), O_RDONLY | O_CLOEXEC)), large},
      {UniqueFd(::open(tree.file("small.md", "small").c_str(), O_RDONLY | O_CLOEXEC)), "small"},
      {UniqueFd(::open(tree.file("empty.md", "").c_str(), O_RDONLY | O_CLOEXEC)), ""},
      {std::move(pipe.read_end), std::string(20000, 'p')},  // no size known: the buffer grows
  };
  std::string buffer;
  for (Step& step : steps) {
    const CappedReadInto read = read_capped_into(step.fd.get(), 200000, buffer);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(read));
    // Only the first bytes, as many as the answer says, belong to this read; the buffer may be
    // longer than that.
    EXPECT_EQ(buffer.substr(0, std::get<std::size_t>(read)), step.expected);
  }
  // The room gained for the largest file is kept through the smaller reads.
  EXPECT_GE(buffer.capacity(), large.size());
  // No more than the limit and one byte is read, whatever room the buffer has.
  Pipe over = open_pipe();
  fcntl(over.write_end.get(), F_SETPIPE_SZ, 1 << 20);
  ASSERT_EQ(write_all(over.write_end.get(), std::string(60000, 'o'), NO_WAIT), 0);
  // 60000 bytes are waiting and the buffer has room for them all, yet reading must stop at 50001,
  // one past the limit.
  const CappedReadInto read = read_capped_into(over.read_end.get(), 50000, buffer);
  ASSERT_TRUE(std::holds_alternative<ReadTooLarge>(read));
  EXPECT_EQ(std::get<ReadTooLarge>(read).size, 50001U);
}

}  // namespace
}  // namespace app_lib::support
