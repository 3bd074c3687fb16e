// Terminal sessions end to end through the headless runner, with small scripts as the shell.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/invoke_session.hpp"
#include "core/channel.hpp"
#include "pty/manager.hpp"
#include "support_util/temp_tree.hpp"

namespace {

using ruvo_test::InvokeSession;
using ruvo_test::Json;

// The file must be executable, because it is started directly as the shell; without that bit the
// spawn fails with "Permission denied".
std::string script(const test_util::TempTree& tree, const std::string& name, const std::string& body) {
  std::string path = tree.file(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

Json create_args(std::uint32_t channel, const std::string& shell, const Json& extra = Json::object()) {
  Json args = {{"cols", 80}, {"rows", 24}, {"shell", shell}, {"onEvent", "__CHANNEL__:" + std::to_string(channel)}};
  // Keys in extra replace the defaults above, so a test names only what differs, such as {"cols",
  // 0}.
  args.update(extra);
  return args;
}

// Looks only at the last message, which holds as long as nothing follows the exit on a channel.
bool has_exit(const std::vector<Json>& messages) { return !messages.empty() && messages.back()["type"] == "exit"; }

// Output can be cut into messages at any point, so tests compare the joined text and never single
// data messages.
std::string all_data(const std::vector<Json>& messages) {
  std::string text;
  for (const auto& message : messages) {
    if (message["type"] == "data") text += message["data"].get<std::string>();
  }
  return text;
}

std::vector<Json> wait_for_exit(InvokeSession& runner, std::uint32_t channel) {
  return runner.wait_for_channel(channel, has_exit, std::chrono::seconds(20));
}

std::vector<Json> wait_for_text(InvokeSession& runner, std::uint32_t channel, const std::string& text) {
  // Searches the joined text, so the wanted words are found even when they are split over two
  // messages.
  return runner.wait_for_channel(
      channel, [&](const std::vector<Json>& messages) { return all_data(messages).find(text) != std::string::npos; });
}

// The exit message comes just before the session is forgotten: wait for the forgetting.
Json listing_of_size(InvokeSession& runner, std::size_t size) {
  Json listed = runner.call("pty_list")["ok"];
  // Polls for up to 10 seconds (400 times 25 ms). If the size is never reached, the last listing
  // is returned and the caller's comparison fails with it.
  for (int i = 0; i < 400 && listed.size() != size; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    listed = runner.call("pty_list")["ok"];
  }
  return listed;
}

bool process_gone(int pid) {
  for (int i = 0; i < 200; ++i) {
    // Signal 0 sends nothing and only asks whether the process exists. An ended child that nobody
    // has waited for still counts as existing, so this also waits for the reaping. The limit is 10
    // seconds.
    if (kill(pid, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The tree belongs to the fixture, so the scripts in it outlive the runner, which is a local of
// each test body.
class PtyTest : public testing::Test {
 protected:
  test_util::TempTree tree;
};

TEST_F(PtyTest, StreamsOutputThenExitCode) {
  InvokeSession runner;
  const auto shell = script(tree, "out.sh", "printf 'hello\\n'\nexit 3\n");
  EXPECT_EQ(runner.call("pty_create", create_args(1, shell))["ok"], 1);
  const auto messages = wait_for_exit(runner, 1);
  ASSERT_TRUE(has_exit(messages));
  EXPECT_EQ(messages.back().dump(), R"({"type":"exit","code":3})");
  // The script prints a bare newline; the terminal turns it into carriage return and newline.
  EXPECT_EQ(all_data(messages), "hello\r\n");
  EXPECT_EQ(listing_of_size(runner, 0), Json::array());
  EXPECT_EQ(runner.finish(), 0);
}

TEST_F(PtyTest, ExitByASignalGivesCodeOne) {
  InvokeSession runner;
  // The shell sends the signal to itself, and the sleep is there only in case the signal is slow
  // to end it. The reported code is a plain 1, not 128 plus the signal number.
  const auto shell = script(tree, "term.sh", "kill -TERM $$\nsleep 5\n");
  runner.call("pty_create", create_args(1, shell));
  const auto messages = wait_for_exit(runner, 1);
  ASSERT_TRUE(has_exit(messages));
  EXPECT_EQ(messages.back()["code"], 1);
}

TEST_F(PtyTest, ShellEventsComeBeforeTheDataHoldingThem) {
  InvokeSession runner;
  const auto shell =
      script(tree, "osc.sh",
             "printf 'a\\033]133;'\nsleep 0.3\nprintf 'C\\007b'\nprintf '\\033]7;file://h/tmp/x\\033\\\\'\n"
             "printf '\\033]133;D;2\\007'\n");
  runner.call("pty_create", create_args(1, shell));
  const auto messages = wait_for_exit(runner, 1);
  ASSERT_TRUE(has_exit(messages));
  // The marks are reported as events but not removed: the data still holds every byte the script
  // wrote.
  EXPECT_EQ(all_data(messages),
            "a\x1b]133;C\x07"
            "b\x1b]7;file://h/tmp/x\x1b\\\x1b]133;D;2\x07");
  // Each mark's event is sent before the data of the read that ends the mark.
  const std::vector<std::string> mark_ends = {"C\x07", "/tmp/x\x1b\\", "D;2\x07"};
  std::vector<std::string> events;
  std::string data_so_far;
  for (const auto& message : messages) {
    if (message["type"] == "shell") {
      // Keeps the index below in range if more events arrive than the script has marks.
      ASSERT_LT(events.size(), mark_ends.size());
      // At the time of an event, the data sent so far must not yet contain the end of the mark
      // that caused it.
      EXPECT_EQ(data_so_far.find(mark_ends[events.size()]), std::string::npos) << events.size();
      events.push_back(message["event"].dump());
    } else if (message["type"] == "data") {
      data_so_far += message["data"].get<std::string>();
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{R"({"kind":"commandStart"})", R"({"kind":"currentDir","path":"/tmp/x"})",
                                              R"({"kind":"commandEnd","exit_code":2})"}));
}

TEST_F(PtyTest, CharacterSplitBetweenReadsIsJoined) {
  InvokeSession runner;
  // The bytes C3 and A9 together form one UTF-8 character, and the pause puts them into separate
  // reads. The last C3 never gets its second byte.
  const auto shell = script(tree, "split.sh", "printf '\\303'\nsleep 0.3\nprintf '\\251\\n'\nprintf 'x\\303'\n");
  runner.call("pty_create", create_args(1, shell));
  const auto messages = wait_for_exit(runner, 1);
  ASSERT_TRUE(has_exit(messages));
  // The first pair comes out whole. The lone byte at the end of the output becomes the replacement
  // character, EF BF BD, so the text stays valid UTF-8 for JSON.
  EXPECT_EQ(all_data(messages), "\xc3\xa9\r\nx\xef\xbf\xbd");
}

TEST_F(PtyTest, ShellGetsTerminalEnvironmentAndOnlyStandardDescriptors) {
  // Both variables are given other values in the runner's own environment, so the expected ones
  // can only come from the launch code.
  InvokeSession runner({"TERM=dumb", "COLORTERM=none"});
  // With exec, ls takes the place of the shell, so the listing shows what the session handed down,
  // without descriptors a shell might open for itself.
  const auto shell = script(tree, "env.sh", "echo \"$TERM $COLORTERM\"\nexec ls /proc/self/fd\n");
  runner.call("pty_create", create_args(1, shell));
  const auto messages = wait_for_exit(runner, 1);
  // ls itself holds one more descriptor, the listed folder.
  EXPECT_EQ(all_data(messages), "xterm-256color truecolor\r\n0  1  2  3\r\n");
}

TEST_F(PtyTest, SizeIsClampedAndResizeIsSeen) {
  InvokeSession runner;
  // Each read holds the script until the test has resized the terminal and sent a newline, so the
  // next size is printed after the change. Echo is off to keep those newlines out of the output.
  const auto shell = script(tree, "size.sh", "stty -echo\nstty size\nread line\nstty size\nread line\nstty size\n");
  runner.call("pty_create", create_args(1, shell, {{"cols", 0}, {"rows", 0}}));
  wait_for_text(runner, 1, "1 1\r\n");
  EXPECT_EQ(runner.call("pty_resize", {{"id", 1}, {"cols", 100}, {"rows", 40}})["ok"], nullptr);
  EXPECT_EQ(runner.call("pty_write", {{"id", 1}, {"data", "\n"}})["ok"], nullptr);
  // stty prints rows before columns, so 100 columns by 40 rows reads "40 100".
  wait_for_text(runner, 1, "40 100\r\n");
  // Only the side that is zero is raised: 7 rows stay and 0 columns become 1, giving "7 1".
  EXPECT_EQ(runner.call("pty_resize", {{"id", 1}, {"cols", 0}, {"rows", 7}})["ok"], nullptr);
  runner.call("pty_write", {{"id", 1}, {"data", "\n"}});
  const auto messages = wait_for_exit(runner, 1);
  EXPECT_EQ(all_data(messages), "1 1\r\n40 100\r\n7 1\r\n");
  EXPECT_EQ(listing_of_size(runner, 0), Json::array());
  EXPECT_EQ(runner.call("pty_resize", {{"id", 1}, {"cols", 1}, {"rows", 1}})["err"], "session not found");
}

TEST_F(PtyTest, KillHangsUpAndForgetsTheSession) {
  InvokeSession runner;
  const auto shell = script(tree, "wait.sh", "echo ready\nwhile :; do sleep 1; done\n");
  runner.call("pty_create", create_args(1, shell));
  wait_for_text(runner, 1, "ready");
  EXPECT_EQ(runner.call("pty_list")["ok"].dump(), R"([{"id":1,"shell":")" + shell + R"("}])");
  EXPECT_EQ(runner.call("pty_kill", {{"id", 1}})["ok"], nullptr);
  // No polling here: a killed session must be gone from the list by the time pty_kill has
  // answered, unlike one that ends by itself.
  EXPECT_EQ(runner.call("pty_list")["ok"], Json::array());
  EXPECT_EQ(runner.call("pty_kill", {{"id", 1}})["err"], "session not found");
  EXPECT_EQ(runner.call("pty_write", {{"id", 1}, {"data", "x"}})["err"], "session not found");
  // The channel outlives the entry in the list, so the exit message still arrives after the
  // session is forgotten. Its code is 1, since the shell was ended by a signal.
  const auto messages = wait_for_exit(runner, 1);
  ASSERT_TRUE(has_exit(messages));
  EXPECT_EQ(messages.back()["code"], 1);
}

TEST_F(PtyTest, FailedSpawnTakesNoId) {
  InvokeSession runner;
  const auto shell = script(tree, "ok.sh", "exit 0\n");
  EXPECT_EQ(runner.call("pty_create", create_args(1, shell))["ok"], 1);
  EXPECT_EQ(runner.call("pty_create", create_args(2, tree.path("missing-shell")))["err"],
            "spawn failed: No such file or directory (os error 2)");
  // This file exists but lacks the executable bit, which gives a different system error from the
  // missing one.
  EXPECT_EQ(runner.call("pty_create", create_args(3, tree.file("not-executable", "")))["err"],
            "spawn failed: Permission denied (os error 13)");
  // Two failed attempts lie between, yet the id is 2: a number is used up only by a session that
  // started.
  EXPECT_EQ(runner.call("pty_create", create_args(4, shell))["ok"], 2);
  // The failure is told by the answer to the call alone; the channel given with it stays silent.
  EXPECT_TRUE(runner.channel_messages(2).empty());
  wait_for_exit(runner, 4);
}

struct FolderCase {
  const char* name;
  const char* cwd;       // relative to the tree; "<none>" leaves it out, "<file>" names a file
  const char* expected;  // relative to the tree; "home" is the HOME given to the runner
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

// Keeps the tree and its scripts from the base fixture and adds one row of the table.
class WorkingFolderTest : public PtyTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(WorkingFolderTest, StartsWhereExpected) {
  const FolderCase& c = GetParam();
  tree.folder("home");
  tree.folder("work");
  // HOME points into the tree, so falling back to it can be told apart from every other folder in
  // the table.
  InvokeSession runner({"HOME=" + tree.path("home")});
  const auto shell = script(tree, "pwd.sh", "pwd\n");
  Json extra = Json::object();
  // Copied into a std::string so that the comparisons below look at the text and not at pointers.
  const std::string cwd = c.cwd;
  if (cwd == "<file>") {
    extra["cwd"] = shell;
  } else if (cwd != "<none>") {
    // The empty text is passed on as it is. Joined to the tree's path it would name a real folder,
    // and the fallback would not be tested.
    extra["cwd"] = cwd.empty() ? "" : tree.path(cwd);
  }
  runner.call("pty_create", create_args(1, shell, extra));
  EXPECT_EQ(all_data(wait_for_exit(runner, 1)), tree.path(c.expected) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkingFolderTest,
                         testing::Values(FolderCase{"GivenFolder", "work", "work"},
                                         FolderCase{"NoneGivesHome", "<none>", "home"},
                                         FolderCase{"EmptyGivesHome", "", "home"},
                                         FolderCase{"FileGivesHome", "<file>", "home"},
                                         FolderCase{"MissingGivesHome", "missing", "home"}),
                         [](const testing::TestParamInfo<FolderCase>& param_info) { return param_info.param.name; });

TEST_F(PtyTest, ShellComesFromArgumentThenShellVariableThenDefault) {
  const auto from_variable = script(tree, "variable.sh", "echo variable\n");
  {
    InvokeSession runner({"SHELL=" + from_variable});
    // The empty shell argument counts as not given, so the script named by the variable runs.
    EXPECT_EQ(runner.call("pty_create", create_args(1, ""))["ok"], 1);
    EXPECT_EQ(all_data(wait_for_exit(runner, 1)), "variable\r\n");
  }
  {
    tree.folder("home");
    InvokeSession runner({"SHELL", "HOME=" + tree.path("home"), "ZDOTDIR=" + tree.path("home")});
    // Without a startup file zsh may open its setup dialogue for new users, which would swallow
    // the command written below. The file has to be there before the session starts.
    tree.file("home/.zshrc", "");
    Json args = create_args(1, "");
    // The key is removed altogether, where the block above sent an empty string; both must lead to
    // the fallback.
    args.erase("shell");
    EXPECT_EQ(runner.call("pty_create", args)["ok"], 1);
    EXPECT_EQ(runner.call("pty_list")["ok"].dump(), R"([{"id":1,"shell":"/bin/zsh"}])");
    runner.call("pty_write", {{"id", 1}, {"data", "echo zsh-$ZSH_VERSION-ok; exit 4\n"}});
    const auto messages = wait_for_exit(runner, 1);
    // The terminal may echo the typed command, but that copy holds "zsh-$ZSH_VERSION". Only the
    // expanded output can contain "zsh-5".
    EXPECT_NE(all_data(messages).find("zsh-5"), std::string::npos);
    EXPECT_EQ(messages.back()["code"], 4);
  }
}

TEST_F(PtyTest, TwoSessionsAreIndependent) {
  InvokeSession runner;
  const auto shell = script(tree, "echo.sh", "stty -echo\necho ready\nread line\necho \"got $line\"\n");
  runner.call("pty_create", create_args(1, shell));
  runner.call("pty_create", create_args(2, shell));
  wait_for_text(runner, 1, "ready");
  wait_for_text(runner, 2, "ready");
  // The later session is served first, so input sent to the wrong one, or sessions tied to their
  // order of creation, would show up here.
  runner.call("pty_write", {{"id", 2}, {"data", "second\n"}});
  EXPECT_EQ(all_data(wait_for_exit(runner, 2)), "ready\r\ngot second\r\n");
  // Session 1 is still waiting at its read and must stay listed while session 2 is forgotten.
  EXPECT_EQ(listing_of_size(runner, 1).dump(), R"([{"id":1,"shell":")" + shell + R"("}])");
  runner.call("pty_write", {{"id", 1}, {"data", "first\n"}});
  EXPECT_EQ(all_data(wait_for_exit(runner, 1)), "ready\r\ngot first\r\n");
}

TEST_F(PtyTest, WriteToAShellThatNeverReadsFailsInsteadOfBlocking) {
  InvokeSession runner;
  // The shell becomes a sleep that never reads its input. Raw mode switches off line editing and
  // echo, and "ready" is printed only after that is in force.
  const auto shell = script(tree, "deaf.sh", "stty raw -echo\necho ready\nexec sleep 60\n");
  runner.call("pty_create", create_args(1, shell));
  wait_for_text(runner, 1, "ready");
  // One MiB is far more than the terminal's input buffer takes, so the write cannot finish. It
  // must come back with an error, because a blocked write would hold up the runner.
  const auto answer = runner.call("pty_write", {{"id", 1}, {"data", std::string(1 << 20, 'x')}});
  EXPECT_EQ(answer["err"], "write failed: Resource temporarily unavailable (os error 11)");
  // Other commands still run.
  EXPECT_EQ(runner.call("pty_list")["ok"].size(), 1u);
  EXPECT_EQ(runner.call("pty_kill", {{"id", 1}})["ok"], nullptr);
  EXPECT_TRUE(has_exit(wait_for_exit(runner, 1)));
}

TEST_F(PtyTest, EndOfInputEndsEverySessionWithItsExitMessage) {
  InvokeSession runner;
  const auto plain = script(tree, "plain.sh", "echo pid $$\nwhile :; do sleep 1; done\n");
  // This shell ignores the hangup that is enough for the plain one, so ending it takes a signal
  // that cannot be ignored. The pid is printed after the trap is set.
  const auto stubborn = script(tree, "stubborn.sh", "trap '' HUP\necho pid $$\nwhile :; do sleep 1; done\n");
  runner.call("pty_create", create_args(1, plain));
  runner.call("pty_create", create_args(2, stubborn));
  // Waiting for the line end ensures that the whole pid has arrived, and for the second shell that
  // its trap is in place before the input is closed.
  const auto first = wait_for_text(runner, 1, "\r\n");
  const auto second = wait_for_text(runner, 2, "\r\n");
  EXPECT_EQ(runner.finish(), 0);
  for (const std::uint32_t channel : {1u, 2u}) {
    // Read after the runner has ended, so the exit messages must have been written before the
    // process went away.
    const auto messages = runner.channel_messages(channel);
    ASSERT_TRUE(has_exit(messages)) << channel;
    EXPECT_EQ(messages.back()["code"], 1);
    const std::string text = all_data(messages);
    // Skips the four characters of "pid "; the number ends at the carriage return, so "pid
    // 123\r\n" gives 123.
    const int pid = std::stoi(text.substr(text.find("pid ") + 4));
    EXPECT_TRUE(process_gone(pid)) << text;
  }
}

}  // namespace

namespace {

// Throws the messages away, for tests that look only at the manager itself.
class NullSink final : public app_lib::ChannelSink {
 public:
  void send(std::uint32_t, const app_lib::Json&) override {}
};

int open_descriptors() {
  int count = 0;
  // The iterator's own open folder is counted as well. It adds the same one to every count, so
  // comparing two counts stays valid.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(PtyManagerTest, EndedSessionsLeaveNoDescriptorBehind) {
  test_util::TempTree tree;
  const auto quick = script(tree, "quick.sh", "exit 0\n");
  const auto waiting = script(tree, "waiting.sh", "while :; do sleep 1; done\n");
  // Taken before the manager exists, as the number to which the process has to return.
  const int before = open_descriptors();
  {
    app_lib::pty::PtyManager manager;
    const app_lib::Channel channel(1, std::make_shared<NullSink>());
    // The three sessions end in three ways: this one by itself, the second through kill, and the
    // third through shutdown. Each way has to release its descriptors.
    ASSERT_TRUE(manager.create({80, 24, std::nullopt, quick}, channel).ok());
    auto killed = manager.create({80, 24, std::nullopt, waiting}, channel);
    ASSERT_TRUE(killed.ok());
    ASSERT_TRUE(manager.create({80, 24, std::nullopt, waiting}, channel).ok());
    EXPECT_TRUE(manager.kill(killed.value()).ok());
    // The killed session is already gone, so this waits for the quick one to be forgotten; the one
    // left over is there for shutdown.
    for (int i = 0; i < 400 && manager.list().size() > 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(manager.list().size(), 1u);
    manager.shutdown();
    EXPECT_TRUE(manager.list().empty());
  }
  // A reader thread closes its copy of the terminal just before it ends.
  for (int i = 0; i < 400 && open_descriptors() != before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace

namespace {

// Collects a session's data text and tells when its exit came.
class CollectingSink final : public app_lib::ChannelSink {
 public:
  void send(std::uint32_t, const app_lib::Json& message) override {
    const std::lock_guard lock(mutex_);
    if (message["type"] == "data") text_ += message["data"].get<std::string>();
    if (message["type"] == "exit") exited_ = true;
  }
  // Empty until the exit message has come. Since the exit follows the data, a value returned here
  // is the complete output.
  std::optional<std::string> text_after_exit() {
    const std::lock_guard lock(mutex_);
    return exited_ ? std::optional<std::string>(text_) : std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::string text_;
  bool exited_ = false;
};

TEST(PtyManagerTest, ShellStartsWithDefaultSignalsAndNoBlockedSignals) {
  test_util::TempTree tree;
  // grep replaces the shell through exec and reads its own status; blocked and ignored signals
  // survive exec, so it shows what the session started with.
  const auto shell = script(tree, "signals.sh", "exec grep -E '^Sig(Blk|Ign)' /proc/self/status\n");
  struct sigaction ignore {};
  struct sigaction previous {};
  // The test process deliberately ignores one signal and blocks another. Both settings would pass
  // to a child through fork and exec unless the launch code resets them.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &previous);
  sigset_t blocked;
  sigset_t previous_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask);

  auto sink = std::make_shared<CollectingSink>();
  std::optional<std::string> text;
  {
    app_lib::pty::PtyManager manager;
    ASSERT_TRUE(manager.create({80, 24, std::nullopt, shell}, app_lib::Channel(1, sink)).ok());
    for (int i = 0; i < 400 && !(text = sink->text_after_exit()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  // The old settings come back once the manager is destroyed, since they would otherwise carry
  // over into the tests that follow.
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  sigaction(SIGINT, &previous, nullptr);
  ASSERT_TRUE(text.has_value());
  // Each mask has one bit per signal, and signal n is bit n - 1. An ignored SIGINT (2) handed down
  // would show as a final 2, and a blocked SIGUSR1 (10) as 200, so all zeros means both were
  // reset.
  EXPECT_EQ(*text, "SigBlk:\t0000000000000000\r\nSigIgn:\t0000000000000000\r\n");
}

// A shutdown that had to kill a shell, followed by no exit (a restart that failed): new sessions
// still stream their output.
TEST(PtyManagerTest, SessionsWorkAgainAfterAResumedShutdown) {
  test_util::TempTree tree;
  const auto stubborn = script(tree, "stubborn.sh", "trap '' HUP\nwhile :; do sleep 1; done\n");
  const auto greeting = script(tree, "greeting.sh", "printf 'still here\\n'\n");
  app_lib::pty::PtyManager manager;
  ASSERT_TRUE(manager.create({80, 24, std::nullopt, stubborn}, app_lib::Channel(1, std::make_shared<NullSink>())).ok());
  // Gives the shell time to set its trap. A hangup that came earlier would end it, and shutdown
  // would not need to kill it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  manager.shutdown();
  // The same manager is used on purpose: what shutdown changed has to be undone by resume, not by
  // building a new one.
  manager.resume();
  auto sink = std::make_shared<CollectingSink>();
  ASSERT_TRUE(manager.create({80, 24, std::nullopt, greeting}, app_lib::Channel(2, sink)).ok());
  std::optional<std::string> text;
  for (int i = 0; i < 400 && !(text = sink->text_after_exit()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(text.has_value());
  // Compares the complete output, so a session that starts and exits but has lost its data would
  // fail.
  EXPECT_EQ(*text, "still here\r\n");
}

}  // namespace
