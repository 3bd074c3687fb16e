/*
 * Starts the application and reacts to its run events. `run` wires state objects, plug-ins and
 * handlers into a builder, creates the configuration on a separate thread, then builds the shell
 * and stays in its loop until it ends. The loop calls `handle_run_event`, which reaches the same
 * state objects through the shell. Those objects live in the frame of `run`, so nothing may use
 * them after it returns.
 */
#include "lib/run.hpp"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "config/context.hpp"
#include "lib/dispatch.hpp"
#include "lib/state_objects.hpp"
#include "lib/open_paths.hpp"
#include "core/system_error.hpp"
#include "ruvo/open_requests.hpp"
#include "shell/events.hpp"
#include "shell/relaunch.hpp"
#include "shell/window_state.hpp"

namespace app_lib {
namespace {

constexpr std::size_t kContextStackBytes = 8u * 1024u * 1024u;

struct ContextJob {
  std::optional<app_config::ConfigContext> context;
};

// An exception that left a thread's start function would end the process, so each one becomes an
// empty `context`, which the creator reads as failure after the join.
void* build_context_thread(void* data) {
  pthread_setname_np(pthread_self(), "ruvo-gen-context");
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = app_config::build_context();
  } catch (...) {
    job->context.reset();
  }
  return nullptr;
}

// Builds the configuration on its own thread with an 8 MiB stack; the caller waits for it.
Result<app_config::ConfigContext> build_context_on_thread(int& status) {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  pthread_t thread;
  // pthread_create returns its error number instead of setting errno, so `error` goes straight
  // into the text.
  const int error = pthread_create(&thread, &attributes, &build_context_thread, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    status = kStartupThreadFailed;
    return Error{"unable to create thread with 8MiB stack: " + support::system_error_text(error)};
  }
  // The thread writes into `job` on this stack frame, so the join must come before `job` is read
  // and before the function returns.
  pthread_join(thread, nullptr);
  if (!job.context) {
    status = kStartupThreadFailed;
    return Error{"the generated configuration context failed while it was being created"};
  }
  return std::move(*job.context);
}

// Launch at login is registered at run time; it switches nothing on by itself.
Status register_launch_at_login(shell::Shell& shell) { return shell.register_plugin("autostart"); }

}  // namespace

// A failed registration fails the setup, whereas a missing window "main" does not, and the results
// of showing and focusing it are dropped.
Status setup_app(shell::Shell& shell) {
  if (auto status = register_launch_at_login(shell); !status) return status;
  if (!shell.has_window("main")) return ok_status();
  (void)shell.show_window("main");
  (void)shell.focus_window("main");
  return ok_status();
}

void handle_run_event(shell::Shell& shell, const shell::RunEvent& event) {
  if (event.kind == shell::RunEvent::Kind::Exit) {
    // This call can wait about 7 seconds for stubborn shells (2000 ms plus 5000 ms), and the two
    // lines below run only afterwards.
    shell.states().pty.shutdown();
    shell.states().watches.shutdown();
    shell.states().ruvo.searches.close();
    return;
  }
  if (event.kind == shell::RunEvent::Kind::Resumed) {
    shell.states().pty.resume();
    shell.states().ruvo.searches.reopen();
    return;
  }
  if (event.kind != shell::RunEvent::Kind::Opened) return;
  auto paths = open_paths_from_arguments(event.arguments, event.working_folder);
  if (paths.empty()) return;
  // The event carries no paths, so they have to be queued before it is emitted; when queueing
  // fails, nothing is announced.
  if (!ruvo::queue_open_paths(shell.states().ruvo, std::move(paths)).ok()) return;
  shell.emit(shell::kOpenRequestEvent, nullptr);
}

RunOutcome run(const std::vector<std::string>& argv) {
  shell::Builder builder;
  StateObjects states;  // PtyManager, WatchManager, RuvoState, in this order
  builder.manage(states)
      .plugin("clipboard-manager")
      .plugin("dialog")
      .plugin("store")
      .plugin("updater")
      .plugin("process")
      .plugin("window-state", shell::kMainWindowStateFlags)
      .invoke_handler([](std::string_view name, const Json& arguments, CallContext& context) {
        return dispatch_command(name, arguments, context);
      })
      .lane_handler(&arrive_command)
      .setup(&setup_app);

  int status = 0;
  auto context = build_context_on_thread(status);
  if (!context) {
    // The message is printed here and `error` stays empty, so `main` adds no second line.
    std::fprintf(stderr, "%s\n", context.error().c_str());
    return RunOutcome{status, {}};
  }
  shell::ShellOptions options;
  options.argv = argv;
  options.executable = shell::running_executable_path();
  for (const auto& arg : argv) options.automation = options.automation || arg == "--automation";
  // Captures `states` by reference, which holds only while `run` is active. A failed copy of the
  // root folder counts as no folder.
  options.open_folder = [&states]() -> std::optional<std::string> {
    auto root = states.ruvo.root_dir.copy();
    return root ? root.value() : std::nullopt;
  };
  auto shell = builder.build(std::move(context).value(), options);
  if (!shell) return RunOutcome{1, shell.error()};
  const int exit_status = shell.value()->run(&handle_run_event);
  return RunOutcome{exit_status, {}};
}

}  // namespace app_lib
