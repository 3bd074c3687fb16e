/*
 * Defines which inotify changes to ask for and names a received mask with one word.
 */
#include "watcher/event_kind.hpp"

#include <sys/inotify.h>

namespace app_lib::watcher {

std::uint32_t watched_changes() {
  return IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
}

// The first match wins when several bits are set, so creation outranks modification. Both halves
// of a move count as "modify".
std::string_view watch_event_kind(std::uint32_t mask) {
  if ((mask & IN_CREATE) != 0) return "create";
  if ((mask & (IN_DELETE | IN_DELETE_SELF)) != 0) return "remove";
  if ((mask & (IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF)) != 0) return "modify";
  if ((mask & (IN_ACCESS | IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) != 0) return "access";
  return "other";
}

}  // namespace app_lib::watcher
