// The desktop shell: a GtkApplication with one window holding the web view that serves the embedded
// user interface, the bridge to the command dispatcher and the shell's own plug-ins.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/context.hpp"
#include "core/host.hpp"
#include "core/json.hpp"
#include "core/reply.hpp"
#include "core/result.hpp"
#include "shell/bridge_worker.hpp"

namespace app_lib::shell {

class Shell;

// The program's own commands: answers the call, or none for a name it does not know.
using InvokeHandler =
    std::function<std::optional<Reply>(std::string_view name, const Json& arguments, CallContext& context)>;
// The lane of a command that has just arrived, before it waits for its turn.
using LaneHandler = std::function<Lane(std::string_view name, StateObjects& states)>;
using SetupHook = std::function<Status(Shell& shell)>;

// What the event loop reports to the run-event callback.
struct RunEvent {
  // Exit: the loop has ended, or a restart is about to replace the process; Resumed: that restart
  // failed and the process goes on.
  enum class Kind { Ready, Opened, Exit, Resumed };
  Kind kind = Kind::Ready;
  std::vector<std::string> arguments;  // Opened: the launch's arguments (paths or URLs), options left out
  std::string working_folder;          // Opened: where the launching process ran
};
using RunEventHandler = std::function<void(Shell& shell, const RunEvent& event)>;

struct ShellOptions {
  std::vector<std::string> argv;  // the process's own arguments, kept for a restart
  std::string executable;         // the executable's real path at start-up: what a restart runs
  bool automation = false;        // WebDriver may control the main view
  // The workspace's open folder, when one is open (where a folder chooser starts).
  std::function<std::optional<std::string>()> open_folder;
};

// Collects everything the shell is made of before the configuration exists.
class Builder {
 public:
  Builder& manage(StateObjects& states);
  // Plug-ins, in registration order: "clipboard-manager", "dialog", "store", "updater", "process",
  // "window-state" (with its state flags).
  Builder& plugin(std::string name, unsigned flags = 0);
  Builder& invoke_handler(InvokeHandler handler);
  // Without one, every command runs on the main lane.
  Builder& lane_handler(LaneHandler handler);
  Builder& setup(SetupHook hook);
  // Fails with one line's text when the application cannot be built (no display, for one).
  Result<std::unique_ptr<Shell>> build(app_config::ConfigContext context, ShellOptions options);

 private:
  friend class Shell;
  StateObjects* states_ = nullptr;
  std::vector<std::pair<std::string, unsigned>> plugins_;
  InvokeHandler invoke_;
  LaneHandler lane_;
  SetupHook setup_;
};

class Shell {
 public:
  struct Impl;
  explicit Shell(std::unique_ptr<Impl> impl);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  ~Shell();

  // Runs the event loop; answers the exit status.
  int run(RunEventHandler on_event);

  bool has_window(std::string_view label) const;
  Status show_window(std::string_view label);
  Status focus_window(std::string_view label);
  // Registers a plug-in after start (launch at login).
  Status register_plugin(std::string name);
  // Sends the event to every listener of the page. Main thread.
  void emit(std::string_view event, const Json& payload);
  StateObjects& states();
  // Ends the event loop with `status` after flushing every store and the window state. Any thread.
  void exit(int status);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace app_lib::shell
