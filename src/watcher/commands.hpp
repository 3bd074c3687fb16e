// File-watch commands, as the dispatcher calls them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/channel.hpp"
#include "core/reply.hpp"
#include "watcher/manager.hpp"

namespace app_lib::watcher {

Reply watch_start(WatchManager& state, std::string path, std::optional<bool> recursive, Channel on_event);
Reply watch_stop(WatchManager& state, std::uint32_t id);

}  // namespace app_lib::watcher
