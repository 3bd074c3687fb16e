/*
 * Checks the decisions made before a terminal session starts: which shell to run, how large the
 * terminal is, which environment the shell gets and in which folder it begins. The environment
 * values and the folder test are passed in as arguments, so the cases run without touching the
 * real environment or file system and without starting a process. The choices are tables of cases
 * in which each row moves one step further down the fallback order.
 */
#include "pty/launch.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app_lib::pty {
namespace {

struct ShellCase {
  const char* name;
  std::optional<std::string> argument;
  const char* variable;
  std::string expected;
};

TEST(LaunchTest, ChoosesTheShell) {
  // Empty means different things by source: an empty argument counts as not given, but an empty
  // variable is used as it stands. A variable that is not valid UTF-8, such as one holding the
  // byte 0xff, is passed over for the default.
  const std::vector<ShellCase> cases = {
      {"ArgumentWins", "/bin/bash", "/bin/sh", "/bin/bash"},
      {"EmptyArgumentFallsToVariable", "", "/bin/sh", "/bin/sh"},
      {"MissingArgumentFallsToVariable", std::nullopt, "/bin/sh", "/bin/sh"},
      {"EmptyVariableUsedAsItIs", std::nullopt, "", ""},
      {"InvalidVariableFallsToDefault", std::nullopt, "/bin/\xff", "/bin/zsh"},
      {"NoVariableGivesDefault", "", nullptr, "/bin/zsh"},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_shell(c.argument, c.variable), c.expected) << c.name;
}

TEST(LaunchTest, ClampsZeroSidesToOne) {
  const TerminalSize size = clamp_size(0, 0);
  EXPECT_EQ(size.rows, 1);
  EXPECT_EQ(size.cols, 1);
  EXPECT_EQ(clamp_size(24, 0).rows, 24);
}

TEST(LaunchTest, EnvironmentReplacesTermAndColorTerm) {
  std::vector<std::string> entries = {"TERM=dumb", "PATH=/bin", "COLORTERM=no", "TERMINAL=keep", "COLORTERMX=keep"};
  // The array copies the shape of environ, pointers closed by a null. The pointers refer to the
  // strings in entries, which must not change after this.
  std::vector<char*> raw;
  for (auto& entry : entries) raw.push_back(entry.data());
  raw.push_back(nullptr);
  const auto result = terminal_environment(raw.data());
  // A multiset ignores the order but still counts duplicates, so an old TERM left beside the new
  // one would fail. TERMINAL and COLORTERMX check that whole names are compared, not prefixes.
  EXPECT_EQ(std::multiset<std::string>(result.begin(), result.end()),
            (std::multiset<std::string>{"PATH=/bin", "TERMINAL=keep", "COLORTERMX=keep", "TERM=xterm-256color",
                                        "COLORTERM=truecolor"}));
}

struct FolderCase {
  const char* name;
  std::optional<std::string> cwd;
  const char* home;
  std::optional<std::string> account_home;
  std::optional<std::string> expected;
};

TEST(LaunchTest, ChoosesTheWorkingFolder) {
  const std::set<std::string> folders = {"/work", "/home/me", "/account"};
  const auto is_folder = [&](const std::string& path) { return folders.count(path) > 0; };
  // A HOME that is set but is no folder ends the search: the account's home is not tried, although
  // /account exists here. It is used only when HOME is missing.
  const std::vector<FolderCase> cases = {
      {"FolderGiven", "/work", "/home/me", "/account", "/work"},
      {"NotAFolderGivesHome", "/work/file", "/home/me", "/account", "/home/me"},
      {"EmptyGivesHome", "", "/home/me", "/account", "/home/me"},
      {"NoHomeVariableGivesAccountHome", std::nullopt, nullptr, "/account", "/account"},
      {"HomeNotAFolderGivesNone", std::nullopt, "/gone", "/account", std::nullopt},
      {"NothingKnownGivesNone", std::nullopt, nullptr, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_working_folder(c.cwd, c.home, c.account_home, is_folder), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace app_lib::pty
