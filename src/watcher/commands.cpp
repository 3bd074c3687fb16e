/*
 * Translates watch commands into WatchManager calls and their results into replies: starting
 * yields the watcher's id as JSON, and stopping an id the manager does not accept yields an error.
 */
#include "watcher/commands.hpp"

#include <utility>

namespace app_lib::watcher {

// NOLINTNEXTLINE(performance-unnecessary-value-param): the dispatcher's signature
Reply watch_start(WatchManager& state, std::string path, std::optional<bool> recursive, Channel on_event) {
  // An absent `recursive` means true.
  return Reply::from(state.start(path, recursive.value_or(true), std::move(on_event)),
                     [](std::uint32_t id) { return Json(id); });
}

Reply watch_stop(WatchManager& state, std::uint32_t id) {
  return state.stop(id) ? Reply::null() : Reply::error("watcher not found");
}

}  // namespace app_lib::watcher
