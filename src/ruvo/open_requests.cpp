/*
 * Moves the given paths to the end of a list shared through `RuvoState`, under its lock; a failed
 * lock leaves the list untouched.
 */
#include "ruvo/open_requests.hpp"

#include <iterator>
#include <utility>

namespace app_lib::ruvo {

Status queue_open_paths(RuvoState& state, std::vector<std::string> paths) {
  auto guard = state.pending_open_paths.lock();
  if (!guard.ok()) return std::move(guard).take_error();
  std::vector<std::string>& queue = *guard.value();
  queue.insert(queue.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
  return ok_status();
}

}  // namespace app_lib::ruvo
