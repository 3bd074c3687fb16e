// The page's event listeners: which callback of the page hears which event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace app_lib::shell {

inline constexpr std::string_view kOpenRequestEvent = "ruvo://open-request";
inline constexpr std::string_view kCloseRequestedEvent = "ruvo://close-requested";

struct Listener {
  std::uint32_t id = 0;
  std::string event;
  std::uint32_t handler = 0;  // the page's callback id
};

class EventRegistry {
 public:
  std::uint32_t listen(std::string event, std::uint32_t handler);
  bool unlisten(std::string_view event, std::uint32_t id);
  std::vector<Listener> listeners_of(std::string_view event) const;
  bool has_listeners(std::string_view event) const;
  // A new page knows none of the old callbacks.
  void clear() { listeners_.clear(); }

 private:
  std::vector<Listener> listeners_;
  std::uint32_t next_id_ = 1;
};

// What a listener's handler receives: {event, id, payload}.
Json event_message(const Listener& listener, const Json& payload);

}  // namespace app_lib::shell
