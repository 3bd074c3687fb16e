// Start-up: the state objects, the shell's plug-ins, the dispatcher and the setup hook, then the loop.
#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"
#include "shell/shell.hpp"

namespace app_lib {

// Exit status 101 for a failed configuration thread (its line already written).
inline constexpr int kStartupThreadFailed = 101;

struct RunOutcome {
  int status = 0;
  std::string error;  // the shell's build error (status 1), for app::main's one line
};

// Configures, builds and runs the application; returns once the event loop has ended.
RunOutcome run(const std::vector<std::string>& argv);

// The setup hook: shows and focuses the window "main" when there is one.
Status setup_app(shell::Shell& shell);

// The run-event callback: paths handed over at launch are queued and announced to the page.
void handle_run_event(shell::Shell& shell, const shell::RunEvent& event);

}  // namespace app_lib
