/*
 * Checks a registry that keeps listeners apart by event name. Each listen call returns an id,
 * which the event message repeats and which unlisten accepts only together with the event it was
 * issued for.
 */
#include "shell/events.hpp"

#include <gtest/gtest.h>

namespace app_lib::shell {
namespace {

TEST(Events, ListenersPerEventAndTheirMessages) {
  EventRegistry events;
  const auto close_id = events.listen(std::string(kCloseRequestedEvent), 7);
  const auto open_id = events.listen(std::string(kOpenRequestEvent), 8);
  const struct {
    const char* name;
    std::string_view event;
    std::size_t listeners;
  } cases[] = {
      {"close requests held while listened for", kCloseRequestedEvent, 1},
      {"open requests", kOpenRequestEvent, 1},
      {"nobody listens", "other", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(events.listeners_of(c.event).size(), c.listeners) << c.name;

  const auto listener = events.listeners_of(kOpenRequestEvent).front();
  // The id in the text is the one listen returned, and a null payload is written out as null.
  EXPECT_EQ(to_json_text(event_message(listener, nullptr)),
            "{\"event\":\"ruvo://open-request\",\"id\":" + std::to_string(open_id) + ",\"payload\":null}");

  EXPECT_FALSE(events.unlisten(kOpenRequestEvent, close_id));  // the id belongs to another event
  EXPECT_TRUE(events.unlisten(kCloseRequestedEvent, close_id));
  EXPECT_FALSE(events.has_listeners(kCloseRequestedEvent));
  // The open-request listener is still registered here, so the check below shows that clear
  // removes it.
  events.clear();  // a new page
  EXPECT_FALSE(events.has_listeners(kOpenRequestEvent));
}

}  // namespace
}  // namespace app_lib::shell
