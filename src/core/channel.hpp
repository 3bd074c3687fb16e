// Per-call channels: a command that streams (terminal sessions, watches) sends messages to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.hpp"

namespace app_lib {

// Implemented by the host (the web-view shell, the headless runner). send() never blocks: a message
// that cannot be delivered is dropped and the sender goes on. A sender that can wait (a terminal's
// reader, which leaves its output in the terminal meanwhile) asks for room first, so that the host
// never holds more than it can hand on; a host without a bound answers at once.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  virtual void send(std::uint32_t channel_id, const Json& message) = 0;
  virtual void wait_for_room() {}
};

class Channel {
 public:
  Channel(std::uint32_t id, std::shared_ptr<ChannelSink> sink) : id_(id), sink_(std::move(sink)) {}
  std::uint32_t id() const { return id_; }
  void send(const Json& message) const {
    if (sink_) sink_->send(id_, message);
  }
  void wait_for_room() const {
    if (sink_) sink_->wait_for_room();
  }

 private:
  std::uint32_t id_;
  std::shared_ptr<ChannelSink> sink_;
};

// The channel number of a "__CHANNEL__:N" reference, or none.
std::optional<std::uint32_t> parse_channel_reference(std::string_view text);

// "invalid channel value `<s>`, expected a string in the `__CHANNEL__:ID` format"
std::string channel_error(std::string_view value);

}  // namespace app_lib
