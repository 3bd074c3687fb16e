/*
 * Builds the JSON messages sent over a terminal session's channel. Each message carries a `type`
 * of data, exit or shell; a shell message nests an event object, which is told apart by its
 * `kind`.
 */
#include "pty/events.hpp"

#include <type_traits>
#include <utility>

namespace app_lib::pty {

Json shell_event_json(const shell_integration::ShellEvent& event) {
  namespace si = shell_integration;
  return std::visit(
      [](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        Json json = Json::object();
        if constexpr (std::is_same_v<T, si::PromptStart>) {
          json["kind"] = "promptStart";
        } else if constexpr (std::is_same_v<T, si::CommandLineStart>) {
          json["kind"] = "commandLineStart";
        } else if constexpr (std::is_same_v<T, si::CommandStart>) {
          json["kind"] = "commandStart";
        } else if constexpr (std::is_same_v<T, si::CommandEnd>) {
          json["kind"] = "commandEnd";
          // The key is present even without an exit code, as null, so a reader can tell an unknown
          // code from 0.
          json["exit_code"] = value.exit_code ? Json(*value.exit_code) : Json(nullptr);
        } else {
          // This branch takes every remaining alternative, so a new event type needs its own
          // branch above or it would be labelled as a folder change.
          json["kind"] = "currentDir";
          json["path"] = value.path;
        }
        return json;
      },
      event);
}

Json data_message(std::string text) {
  Json json = Json::object();
  json["type"] = "data";
  json["data"] = std::move(text);
  return json;
}

Json exit_message(std::optional<int> code) {
  Json json = Json::object();
  json["type"] = "exit";
  // A missing code is sent as null here too.
  json["code"] = code ? Json(*code) : Json(nullptr);
  return json;
}

Json shell_message(const shell_integration::ShellEvent& event) {
  Json json = Json::object();
  json["type"] = "shell";
  json["event"] = shell_event_json(event);
  return json;
}

}  // namespace app_lib::pty
