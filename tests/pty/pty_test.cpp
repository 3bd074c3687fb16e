// Terminal sessions end to end through the headless runner, with small scripts as the shell.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/invoke_session.hpp"
#include "support_util/temp_tree.hpp"

namespace {

using ruvo_test::InvokeSession;
using ruvo_test::Json;

std::string script(const test_util::TempTree& tree, const std::string& name, const std::string& body) {
  std::string path = tree.file(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

Json create_args(std::uint32_t channel, const std::string& shell, const Json& extra = Json::object()) {
  Json args = {{"cols", 80}, {"rows", 24}, {"shell", shell}, {"onEvent", "__CHANNEL__:" + std::to_string(channel)}};
  args.update(extra);
  return args;
}

bool has_exit(const std::vector<Json>& messages) {
  return !messages.empty() && messages.back()["type"] == "exit";
}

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
  return runner.wait_for_channel(
      channel, [&](const std::vector<Json>& messages) { return all_data(messages).find(text) != std::string::npos; });
}

bool process_gone(int pid) {
  for (int i = 0; i < 200; ++i) {
    if (kill(pid, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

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
  EXPECT_EQ(all_data(messages), "hello\r\n");
  EXPECT_EQ(runner.call("pty_list")["ok"], Json::array());
  EXPECT_EQ(runner.finish(), 0);
}

TEST_F(PtyTest, ExitByASignalGivesCodeOne) {
  InvokeSession runner;
  const auto shell = script(tree, "term.sh", "kill -TERM $$\nsleep 5\n");
  runner.call("pty_create", create_args(1, shell));
  const auto messages = wait_for_exit(runner, 1);
  ASSERT_TRUE(has_exit(messages));
  EXPECT_EQ(messages.back()["code"], 1);
}

TEST_F(PtyTest, ShellEventsComeBeforeTheDataHoldingThem) {
  InvokeSession runner;
  const auto shell = script(tree, "osc.sh",
                            "printf 'a\\033]133;'\nsleep 0.3\nprintf 'C\\007b'\nprintf '\\033]7;file://h/tmp/x\\033\\\\'\n"
                            "printf '\\033]133;D;2\\007'\n");
  runner.call("pty_create", create_args(1, shell));
  const auto messages = wait_for_exit(runner, 1);
  ASSERT_TRUE(has_exit(messages));
  EXPECT_EQ(all_data(messages), "a\x1b]133;C\x07" "b\x1b]7;file://h/tmp/x\x1b\\\x1b]133;D;2\x07");
  std::vector<std::string> events;
  std::string data_so_far;
  for (const auto& message : messages) {
    if (message["type"] == "shell") {
      events.push_back(message["event"].dump());
      // The data of the read that completes a mark comes after the mark's event.
      EXPECT_EQ(data_so_far.find(events.size() == 1 ? "C\x07" : "\x07\x07"), std::string::npos);
    } else if (message["type"] == "data") {
      data_so_far += message["data"].get<std::string>();
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{R"({"kind":"commandStart"})", R"({"kind":"currentDir","path":"/tmp/x"})",
                                              R"({"kind":"commandEnd","exit_code":2})"}));
}

TEST_F(PtyTest, CharacterSplitBetweenReadsIsJoined) {
  InvokeSession runner;
  const auto shell = script(tree, "split.sh", "printf '\\303'\nsleep 0.3\nprintf '\\251\\n'\nprintf 'x\\303'\n");
  runner.call("pty_create", create_args(1, shell));
  const auto messages = wait_for_exit(runner, 1);
  ASSERT_TRUE(has_exit(messages));
  EXPECT_EQ(all_data(messages), "\xc3\xa9\r\nx\xef\xbf\xbd");
}

TEST_F(PtyTest, ShellGetsTerminalEnvironmentAndOnlyStandardDescriptors) {
  InvokeSession runner({"TERM=dumb", "COLORTERM=none"});
  const auto shell = script(tree, "env.sh", "echo \"$TERM $COLORTERM\"\nexec ls /proc/self/fd\n");
  runner.call("pty_create", create_args(1, shell));
  const auto messages = wait_for_exit(runner, 1);
  // ls itself holds one more descriptor, the listed folder.
  EXPECT_EQ(all_data(messages), "xterm-256color truecolor\r\n0  1  2  3\r\n");
}

TEST_F(PtyTest, SizeIsClampedAndResizeIsSeen) {
  InvokeSession runner;
  const auto shell = script(tree, "size.sh", "stty -echo\nstty size\nread line\nstty size\nread line\nstty size\n");
  runner.call("pty_create", create_args(1, shell, {{"cols", 0}, {"rows", 0}}));
  wait_for_text(runner, 1, "1 1\r\n");
  EXPECT_EQ(runner.call("pty_resize", {{"id", 1}, {"cols", 100}, {"rows", 40}})["ok"], nullptr);
  EXPECT_EQ(runner.call("pty_write", {{"id", 1}, {"data", "\n"}})["ok"], nullptr);
  wait_for_text(runner, 1, "40 100\r\n");
  EXPECT_EQ(runner.call("pty_resize", {{"id", 1}, {"cols", 0}, {"rows", 7}})["ok"], nullptr);
  runner.call("pty_write", {{"id", 1}, {"data", "\n"}});
  const auto messages = wait_for_exit(runner, 1);
  EXPECT_EQ(all_data(messages), "1 1\r\n40 100\r\n7 1\r\n");
  EXPECT_EQ(runner.call("pty_resize", {{"id", 1}, {"cols", 1}, {"rows", 1}})["err"], "session not found");
}

TEST_F(PtyTest, KillHangsUpAndForgetsTheSession) {
  InvokeSession runner;
  const auto shell = script(tree, "wait.sh", "echo ready\nwhile :; do sleep 1; done\n");
  runner.call("pty_create", create_args(1, shell));
  wait_for_text(runner, 1, "ready");
  EXPECT_EQ(runner.call("pty_list")["ok"].dump(), R"([{"id":1,"shell":")" + shell + R"("}])");
  EXPECT_EQ(runner.call("pty_kill", {{"id", 1}})["ok"], nullptr);
  EXPECT_EQ(runner.call("pty_list")["ok"], Json::array());
  EXPECT_EQ(runner.call("pty_kill", {{"id", 1}})["err"], "session not found");
  EXPECT_EQ(runner.call("pty_write", {{"id", 1}, {"data", "x"}})["err"], "session not found");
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
  EXPECT_EQ(runner.call("pty_create", create_args(3, tree.file("not-executable", "")))["err"],
            "spawn failed: Permission denied (os error 13)");
  EXPECT_EQ(runner.call("pty_create", create_args(4, shell))["ok"], 2);
  EXPECT_TRUE(runner.channel_messages(2).empty());
  wait_for_exit(runner, 4);
}

struct FolderCase {
  const char* name;
  const char* cwd;  // relative to the tree; "<none>" leaves it out, "<file>" names a file
  const char* expected;  // relative to the tree; "home" is the HOME given to the runner
};

class WorkingFolderTest : public PtyTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(WorkingFolderTest, StartsWhereExpected) {
  const FolderCase& c = GetParam();
  tree.folder("home");
  tree.folder("work");
  InvokeSession runner({"HOME=" + tree.path("home")});
  const auto shell = script(tree, "pwd.sh", "pwd\n");
  Json extra = Json::object();
  const std::string cwd = c.cwd;
  if (cwd == "<file>") {
    extra["cwd"] = shell;
  } else if (cwd != "<none>") {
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
    EXPECT_EQ(runner.call("pty_create", create_args(1, ""))["ok"], 1);
    EXPECT_EQ(all_data(wait_for_exit(runner, 1)), "variable\r\n");
  }
  {
    tree.folder("home");
    InvokeSession runner({"SHELL", "HOME=" + tree.path("home"), "ZDOTDIR=" + tree.path("home")});
    tree.file("home/.zshrc", "");
    Json args = create_args(1, "");
    args.erase("shell");
    EXPECT_EQ(runner.call("pty_create", args)["ok"], 1);
    EXPECT_EQ(runner.call("pty_list")["ok"].dump(), R"([{"id":1,"shell":"/bin/zsh"}])");
    runner.call("pty_write", {{"id", 1}, {"data", "echo zsh-$ZSH_VERSION-ok; exit 4\n"}});
    const auto messages = wait_for_exit(runner, 1);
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
  runner.call("pty_write", {{"id", 2}, {"data", "second\n"}});
  EXPECT_EQ(all_data(wait_for_exit(runner, 2)), "ready\r\ngot second\r\n");
  EXPECT_EQ(runner.call("pty_list")["ok"].dump(), R"([{"id":1,"shell":")" + shell + R"("}])");
  runner.call("pty_write", {{"id", 1}, {"data", "first\n"}});
  EXPECT_EQ(all_data(wait_for_exit(runner, 1)), "ready\r\ngot first\r\n");
}

TEST_F(PtyTest, WriteToAShellThatNeverReadsFailsInsteadOfBlocking) {
  InvokeSession runner;
  const auto shell = script(tree, "deaf.sh", "stty raw -echo\necho ready\nexec sleep 60\n");
  runner.call("pty_create", create_args(1, shell));
  wait_for_text(runner, 1, "ready");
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
  const auto stubborn = script(tree, "stubborn.sh", "trap '' HUP\necho pid $$\nwhile :; do sleep 1; done\n");
  runner.call("pty_create", create_args(1, plain));
  runner.call("pty_create", create_args(2, stubborn));
  const auto first = wait_for_text(runner, 1, "\r\n");
  const auto second = wait_for_text(runner, 2, "\r\n");
  EXPECT_EQ(runner.finish(), 0);
  for (const std::uint32_t channel : {1u, 2u}) {
    const auto messages = runner.channel_messages(channel);
    ASSERT_TRUE(has_exit(messages)) << channel;
    EXPECT_EQ(messages.back()["code"], 1);
    const std::string text = all_data(messages);
    const int pid = std::stoi(text.substr(text.find("pid ") + 4));
    EXPECT_TRUE(process_gone(pid)) << text;
  }
}

}  // namespace
