// File watches end to end through the headless runner, on real folders.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/invoke_session.hpp"
#include "core/channel.hpp"
#include "support_util/temp_tree.hpp"
#include "watcher/manager.hpp"

namespace {

using ruvo_test::InvokeSession;
using ruvo_test::Json;
namespace stdfs = std::filesystem;

using Seen = std::pair<std::string, std::string>;  // kind, path

// One message can carry several paths; each becomes its own pair with the message's kind, in order
// of arrival.
std::vector<Seen> seen(const std::vector<Json>& messages) {
  std::vector<Seen> result;
  for (const auto& message : messages) {
    for (const auto& path : message["paths"]) result.emplace_back(message["kind"], path);
  }
  return result;
}

// Kind and path must match within the same pair, while further events before, between or after are
// ignored. File operations can raise more events than a case lists.
bool saw(const std::vector<Json>& messages, const Seen& wanted) {
  for (const auto& item : seen(messages)) {
    if (item == wanted) return true;
  }
  return false;
}

// Ignores the kind, so a path counts as mentioned whatever was reported about it.
bool mentions(const std::vector<Json>& messages, const std::string& path) {
  for (const auto& [kind, item] : seen(messages)) {
    if (item == path) return true;
  }
  return false;
}

// The channel travels as a marker string, such as "__CHANNEL__:1" for channel 1; the same number
// is later used to read that channel's messages.
Json start_args(const std::string& path, std::uint32_t channel) {
  return {{"path", path}, {"onEvent", "__CHANNEL__:" + std::to_string(channel)}};
}

struct WatchCase {
  const char* name;
  std::function<void(const test_util::TempTree&)> before;  // runs before the watch starts
  std::optional<Json> recursive;                           // none leaves the key out
  std::function<void(const test_util::TempTree&)> change;
  std::vector<Seen> expected;       // relative paths; each must be seen
  std::vector<std::string> unseen;  // relative paths never mentioned
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of `WatchCase`.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

void nothing(const test_util::TempTree&) {}

// Built on the first call, so the table is ready whenever the test registration asks for it. In
// the `recursive` column `std::nullopt` omits the key, whereas `Json()` sends an explicit null;
// both must behave like true.
const std::vector<WatchCase>& watch_cases() {
  static const std::vector<WatchCase> cases = {
      {"CreatingAFileIsCreate",
       nothing,
       std::nullopt,
       [](const auto& t) { t.file("new.md", "x"); },
       {{"create", "new.md"}},
       {}},
      {"WritingAFileIsModify",
       [](const auto& t) { t.file("old.md", "x"); },
       std::nullopt,
       [](const auto& t) { t.file("old.md", "changed"); },
       {{"modify", "old.md"}},
       {}},
      {"RenamingIsModifyOfBothNames",
       [](const auto& t) { t.file("a.md"); },
       std::nullopt,
       [](const auto& t) { stdfs::rename(t.path("a.md"), t.path("b.md")); },
       {{"modify", "a.md"}, {"modify", "b.md"}},
       {}},
      {"RemovingIsRemove",
       [](const auto& t) { t.file("gone.md"); },
       std::nullopt,
       [](const auto& t) { stdfs::remove(t.path("gone.md")); },
       {{"remove", "gone.md"}},
       {}},
      {"RecursiveByDefaultSeesDeepChanges",
       [](const auto& t) { t.folder("a/b"); },
       std::nullopt,
       [](const auto& t) { t.file("a/b/deep.md"); },
       {{"create", "a/b/deep.md"}},
       {}},
      {"NullRecursiveIsRecursive",
       [](const auto& t) { t.folder("a"); },
       Json(),
       [](const auto& t) { t.file("a/deep.md"); },
       {{"create", "a/deep.md"}},
       {}},
      {"FolderMadeLaterIsWatchedAndItsContentReported",
       nothing,
       true,
       [](const auto& t) {
         // These files may be written before the new folders have watches of their own, when the
         // kernel has nothing to report for them. Expecting both names therefore requires the
         // watcher to report what it finds in a new folder, too.
         t.file("later/inner/first.md");
         t.file("later/inner/second.md");
       },
       {{"create", "later"}, {"create", "later/inner/first.md"}, {"create", "later/inner/second.md"}},
       {}},
      {"FolderMovedWithinTheTreeKeepsBeingWatched",
       [](const auto& t) { t.folder("from/sub"); },
       true,
       [](const auto& t) {
         t.folder("to");
         // An inotify watch stays with the folder itself, not with its path. The recorded path of
         // `sub` must be changed along with the move, or the next file would be reported under
         // "from/sub", which this case forbids.
         stdfs::rename(t.path("from"), t.path("to/moved"));
         t.file("to/moved/sub/after.md");
       },
       {{"modify", "from"}, {"modify", "to/moved"}, {"create", "to/moved/sub/after.md"}},
       {"from/sub/after.md"}},
      {"NonRecursiveSeesOnlyDirectEntries",
       [](const auto& t) { t.folder("sub"); },
       false,
       [](const auto& t) {
         t.file("sub/hidden.md");
         t.file("top.md");
       },
       {{"create", "top.md"}},
       {"sub/hidden.md"}},
      {"ChangesBeforeTheStartAreNotReported",
       [](const auto& t) { t.file("before.md"); },
       std::nullopt,
       [](const auto& t) { t.file("after.md"); },
       {{"create", "after.md"}},
       {"before.md"}},
      {"ReadingIsNotReported",
       [](const auto& t) { t.file("read.md", "content"); },
       std::nullopt,
       [](const auto& t) {
         test_util::read_bytes(t.path("read.md"));
         t.file("after.md");
       },
       {{"create", "after.md"}},
       {"read.md"}},
  };
  return cases;
}

class WatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(WatchTest, ReportsTheChanges) {
  const WatchCase& c = GetParam();
  test_util::TempTree tree;
  c.before(tree);
  InvokeSession runner;
  Json args = start_args(tree.root(), 1);
  // The argument is added only when the case gives one, which keeps an absent key distinct from a
  // null one.
  if (c.recursive) args["recursive"] = *c.recursive;
  // Ids start at 1 in a new session. The test ends here if the watch did not start, as no messages
  // could follow.
  ASSERT_EQ(runner.call("watch_start", args)["ok"], 1);
  c.change(tree);
  // A last file marks the end: the kernel keeps one watch's events in order.
  tree.file("zz-sentinel");
  const auto messages = runner.wait_for_channel(1, [&](const std::vector<Json>& m) {
    return saw(m, {"create", tree.path("zz-sentinel")});
  });
  for (const auto& [kind, path] : c.expected)
    EXPECT_TRUE(saw(messages, {kind, tree.path(path)})) << kind << " " << path;
  // Absence can be judged only because the sentinel was made after the change: an unwanted event
  // from the root's watch would have come before it.
  for (const auto& path : c.unseen) EXPECT_FALSE(mentions(messages, tree.path(path))) << path;
  for (const auto& [kind, path] : seen(messages)) {
    EXPECT_TRUE(kind == "create" || kind == "modify" || kind == "remove") << kind << " " << path;
  }
  EXPECT_EQ(runner.call("watch_stop", {{"id", 1}})["ok"], nullptr);
}

// The case names become parts of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WatchTest, testing::ValuesIn(watch_cases()),
                         [](const testing::TestParamInfo<WatchCase>& param_info) { return param_info.param.name; });

TEST(WatchCommandsTest, MissingPathFailsAndTakesNoId) {
  test_util::TempTree tree;
  InvokeSession runner;
  EXPECT_EQ(runner.call("watch_start", start_args(tree.path("missing"), 1))["err"],
            "watch failed: No such file or directory (os error 2)");
  // Id 1 shows that the failed start used up no number. Ids follow the order of successful starts
  // and have nothing to do with the channel numbers, here 2 and 3.
  EXPECT_EQ(runner.call("watch_start", start_args(tree.root(), 2))["ok"], 1);
  EXPECT_EQ(runner.call("watch_start", start_args(tree.root(), 3))["ok"], 2);
}

TEST(WatchCommandsTest, StopEndsTheMessagesAndSecondStopFails) {
  test_util::TempTree tree;
  InvokeSession runner;
  EXPECT_EQ(runner.call("watch_start", start_args(tree.root(), 1))["ok"], 1);
  EXPECT_EQ(runner.call("watch_stop", {{"id", 1}})["ok"], nullptr);
  EXPECT_EQ(runner.call("watch_stop", {{"id", 1}})["err"], "watcher not found");
  EXPECT_EQ(runner.call("watch_stop", {{"id", 99}})["err"], "watcher not found");
  // A second watch on the same folder acts as the control: once it has reported the new file,
  // silence on channel 1 is due to the stop and not to a missing event. It gets id 2, so the
  // stopped id is not used again.
  EXPECT_EQ(runner.call("watch_start", start_args(tree.root(), 2))["ok"], 2);
  tree.file("after-stop.md");
  runner.wait_for_channel(2, [&](const std::vector<Json>& m) {
    return saw(m, {"create", tree.path("after-stop.md")});
  });
  EXPECT_TRUE(runner.channel_messages(1).empty());
  // Watch 2 is still running here, and the session must end with status 0 all the same.
  EXPECT_EQ(runner.finish(), 0);
}

TEST(WatchCommandsTest, WatchingAFileReportsItsChanges) {
  test_util::TempTree tree;
  const auto file = tree.file("single.md", "a");
  InvokeSession runner;
  EXPECT_EQ(runner.call("watch_start", start_args(file, 1))["ok"], 1);
  tree.file("single.md", "b");
  const auto messages = runner.wait_for_channel(1, [&](const std::vector<Json>& m) {
    // For a watched file the reported path is the file's own, with nothing appended.
    return saw(m, {"modify", file});
  });
  EXPECT_TRUE(saw(messages, {"modify", file}));
}

// Counts this process's open inotify instances.
int inotify_descriptors() {
  int count = 0;
  for (const auto& entry : stdfs::directory_iterator("/proc/self/fd")) {
    // With an error code, a descriptor that vanishes during the walk gives an empty link text and
    // is simply not counted, instead of throwing.
    std::error_code error;
    if (stdfs::read_symlink(entry.path(), error).string() == "anon_inode:inotify") ++count;
  }
  return count;
}

class NullSink final : public app_lib::ChannelSink {
 public:
  void send(std::uint32_t, const app_lib::Json&) override {}
};

TEST(WatchManagerTest, StopAndShutdownReleaseEveryWatch) {
  test_util::TempTree tree;
  tree.folder("a/b/c");
  // The counts below are relative to this one, so inotify instances opened elsewhere in the
  // process do not disturb them.
  const int before = inotify_descriptors();
  app_lib::watcher::WatchManager manager;
  const app_lib::Channel channel(1, std::make_shared<NullSink>());
  auto first = manager.start(tree.root(), true, channel);
  auto second = manager.start(tree.path("a"), false, channel);
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  // Each started watch opens one inotify instance, however many folders it covers, even when its
  // folder lies inside another watch's tree.
  EXPECT_EQ(inotify_descriptors(), before + 2);
  EXPECT_TRUE(manager.stop(first.value()));
  EXPECT_FALSE(manager.stop(first.value()));
  // Read right after `stop` returns, so the descriptor must already be closed by then and not some
  // time later.
  EXPECT_EQ(inotify_descriptors(), before + 1);
  manager.shutdown();
  EXPECT_EQ(inotify_descriptors(), before);
  // The shutdown also forgets the ids: a watch it ended can no longer be stopped.
  EXPECT_FALSE(manager.stop(second.value()));
}

// Every message it is sent changes the watched file again, so the changes never run out; once
// the stop is asked for it counts the messages that still arrive.
class FeedbackSink final : public app_lib::ChannelSink {
 public:
  // Ends the feedback if a stop keeps forwarding: at this count the sink no longer writes, so the
  // test can fail instead of hanging.
  static constexpr int kMostAfterStop = 2000;
  explicit FeedbackSink(std::string file) : file_(std::move(file)) {}
  void send(std::uint32_t, const app_lib::Json&) override {
    // The counter moves only once `stopping` is set, as `&&` skips the increment before that.
    // Message 1999 after the stop still writes to the file; message 2000 does not.
    if (stopping && ++after_stop >= kMostAfterStop) return;
    // The temporary stream is closed at the end of the statement, so the write reaches the file
    // before `send` returns and causes the next event.
    std::ofstream(file_, std::ios::app) << 'x';
  }
  // Atomic because the test sets this flag and reads the counter from its own thread, while `send`
  // may be running on another.
  std::atomic<bool> stopping{false};
  std::atomic<int> after_stop{0};

 private:
  std::string file_;
};

TEST(WatchManagerTest, StopIsNotHeldUpByChangesThatKeepComing) {
  test_util::TempTree tree;
  tree.file("busy.md", "");
  auto sink = std::make_shared<FeedbackSink>(tree.path("busy.md"));
  app_lib::watcher::WatchManager manager;
  auto id = manager.start(tree.root(), true, app_lib::Channel(1, sink));
  ASSERT_TRUE(id.ok());
  // The first write starts the loop; from then on each message causes the next change.
  tree.file("busy.md", "start");
  // Must be set before `stop` is called, or messages forwarded while it runs would go uncounted.
  sink->stopping = true;
  EXPECT_TRUE(manager.stop(id.value()));
  // The test's own shared pointer keeps the sink alive, so the count can be read after the watch
  // has ended.
  EXPECT_LT(sink->after_stop.load(), FeedbackSink::kMostAfterStop)
      << "the stop kept forwarding the changes made after it";
}

}  // namespace
