#include "watcher/commands.hpp"

namespace app_lib::watcher {

Reply watch_start(WatchManager&, std::string, std::optional<bool>, Channel) { return not_implemented("watch_start"); }
Reply watch_stop(WatchManager&, std::uint32_t) { return not_implemented("watch_stop"); }

}  // namespace app_lib::watcher
