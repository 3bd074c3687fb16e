// What a change notification is called on a watch's channel.
#pragma once

#include <cstdint>
#include <string_view>

namespace app_lib::watcher {

// The inotify changes a watch asks for: no access, open or close events, which every read of a
// file (a search, say) would raise.
std::uint32_t watched_changes();

// "create", "modify" (data, metadata or a name change: a rename or move), "remove", "access" or
// "other", from the top level of an inotify event mask.
std::string_view watch_event_kind(std::uint32_t mask);

}  // namespace app_lib::watcher
