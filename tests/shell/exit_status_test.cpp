// The real executable's exit status and standard error where no window can be made.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/paths.hpp"

extern char** environ;

namespace {

struct Outcome {
  // Stays -1 when the pipe or the spawn fails or a signal ends the child, so none of these can
  // pass for the expected status 1.
  int status = -1;
  std::string stderr_text;
};

// Runs the app with DISPLAY and WAYLAND_DISPLAY removed from the environment.
Outcome run_without_display() {
  const std::string app_path = ruvo_test::build_path("ruvo");
  const char* app = app_path.c_str();
  std::vector<std::string> env_storage;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=")) continue;
    env_storage.push_back(entry);
  }
  std::vector<char*> env;
  // The pointers lead into env_storage, so it must be complete first: a later push_back could move
  // the strings and leave them dangling.
  for (auto& entry : env_storage) env.push_back(entry.data());
  env.push_back(nullptr);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::string path = app;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, app, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the loop below, since read reports end of file only
  // once no write end is open.
  close(pipe_fds[1]);
  Outcome outcome;
  char buffer[4096];
  ssize_t n = 0;
  // Reads to the end before waitpid, because a child that fills the pipe would block on its write
  // and never exit.
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    outcome.stderr_text.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  if (spawned != 0) return outcome;
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(ExitStatus, NoDisplayEndsWithStatusOneAndOneLine) {
  const auto outcome = run_without_display();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.stderr_text, "ruvo: running the application failed: cannot open the display\n");
}

}  // namespace
