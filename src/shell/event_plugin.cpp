/*
 * Connects the page's listen, unlisten and emit commands to the host's events. answer() works out
 * one reply for each call and call() sends it, so no path goes unanswered. The event name is
 * checked before the command, which means an unknown command without a name gets the error about
 * the name.
 */
#include "shell/event_plugin.hpp"

namespace app_lib::shell {
namespace {

class EventPlugin final : public Plugin {
 public:
  explicit EventPlugin(PluginHost& host) : host_(host) {}

  void call(const PluginCall& call) override { call.respond(answer(call)); }

 private:
  Reply answer(const PluginCall& call) {
    const Json& args = call.arguments;
    const auto event = args.find("event");
    if (event == args.end() || !event->is_string()) return Reply::error("invalid args `event`: expected a string");
    const std::string name = event->get<std::string>();
    if (call.command == "listen") {
      const auto handler = args.find("handler");
      // Callback ids from the bridge script start at 1, so a negative or fractional number cannot
      // be one.
      if (handler == args.end() || !handler->is_number_unsigned()) {
        return Reply::error("invalid args `handler`: expected a callback id");
      }
      return Reply::value(host_.events().listen(name, handler->get<std::uint32_t>()));
    }
    if (call.command == "unlisten") {
      const auto id = args.find("eventId");
      if (id == args.end() || !id->is_number_unsigned())
        return Reply::error("invalid args `eventId`: expected a number");
      host_.events().unlisten(name, id->get<std::uint32_t>());
      return Reply::null();
    }
    if (call.command == "emit" || call.command == "emit_to") {
      // The arguments are const, and reading an absent key from a const object is undefined, hence
      // the check; an event without payload carries null.
      host_.emit(name, args.contains("payload") ? args["payload"] : Json(nullptr));
      return Reply::null();
    }
    return Reply::error(not_supported(call.key));
  }

  // Held by reference, so the host has to outlive the plug-in.
  PluginHost& host_;
};

}  // namespace

std::unique_ptr<Plugin> make_event_plugin(PluginHost& host) { return std::make_unique<EventPlugin>(host); }

}  // namespace app_lib::shell
