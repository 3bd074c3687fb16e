/*
 * Keeps the page's listeners in one flat list in order of registration, searched from start to end
 * by event name. event_message then joins one listener's entry and a payload into the object its
 * handler receives.
 */
#include "shell/events.hpp"

#include <algorithm>

namespace app_lib::shell {

std::uint32_t EventRegistry::listen(std::string event, std::uint32_t handler) {
  // clear() leaves this counter alone, so a new page's ids go on from the old page's.
  const std::uint32_t id = next_id_++;
  listeners_.push_back(Listener{id, std::move(event), handler});
  return id;
}

// Id and event must both match; an id given with another event's name removes nothing and yields
// false.
bool EventRegistry::unlisten(std::string_view event, std::uint32_t id) {
  const auto before = listeners_.size();
  std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && l.event == event; });
  return listeners_.size() != before;
}

std::vector<Listener> EventRegistry::listeners_of(std::string_view event) const {
  std::vector<Listener> out;
  std::copy_if(listeners_.begin(), listeners_.end(), std::back_inserter(out),
               [&](const Listener& l) { return l.event == event; });
  return out;
}

bool EventRegistry::has_listeners(std::string_view event) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.event == event; });
}

Json event_message(const Listener& listener, const Json& payload) {
  Json message = Json::object();
  message["event"] = listener.event;
  message["id"] = listener.id;
  message["payload"] = payload;
  return message;
}

}  // namespace app_lib::shell
