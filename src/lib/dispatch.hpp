// The command dispatcher: the program's 32 commands, their arguments and the state they take.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.hpp"
#include "core/json.hpp"
#include "core/reply.hpp"
#include "shell/bridge_worker.hpp"

namespace app_lib {

// Runs the command named exactly `name` with `arguments` and answers it; none when no command of the
// table has that name (the host then rejects the call with `command_not_found`).
std::optional<Reply> dispatch_command(std::string_view name, const Json& arguments, CallContext& context);

// "Command <name> not found"
std::string command_not_found(std::string_view name);

// dispatch_command, with an unknown name answered by its rejection.
Reply invoke_command(std::string_view name, const Json& arguments, CallContext& context);

// Runs one command's handler; an exception escaping it (an allocation failure, a library error) becomes
// the call's error answer "internal error: <what>", so it never ends the process. A lock held while
// the exception passed stays poisoned.
template <typename Handler>
Reply guarded(Handler&& handler) {
  try {
    return handler();
  } catch (const std::exception& error) {
    return Reply::error(std::string("internal error: ") + error.what());
  } catch (...) {
    return Reply::error("internal error");
  }
}

// The lane of the command `name`, which has just arrived and waits for its turn there: searches
// and replaces on the search lane, every other command on the main one. A search arriving makes
// the searches before it stop.
shell::Lane arrive_command(std::string_view name, StateObjects& states);

// The names of the command table, in table order.
std::vector<std::string_view> command_names();

}  // namespace app_lib
