// Reading a call's arguments by key, converted to their wire types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "lib/state_objects.hpp"
#include "core/channel.hpp"
#include "core/json.hpp"
#include "core/reply.hpp"
#include "core/result.hpp"

namespace app_lib::args {

// Conversions of one JSON value; the error is the mismatch reason, without the argument-error frame.
Result<std::string> to_string(const Json& value);
Result<bool> to_bool(const Json& value);
Result<std::uint16_t> to_u16(const Json& value);
Result<std::uint32_t> to_u32(const Json& value);
Result<std::optional<std::string>> to_optional_string(const Json& value);
Result<std::optional<bool>> to_optional_bool(const Json& value);
Result<std::optional<std::vector<std::uint32_t>>> to_optional_u32_list(const Json& value);

// "invalid args `<key>` for command `<cmd>`: <reason>"
std::string argument_error(std::string_view command, std::string_view key, std::string_view reason);
// The reason of a missing key: "command <cmd> missing required key <key>"
std::string missing_key_reason(std::string_view command, std::string_view key);

// Argument specifications, in the order a command reads them.
template <typename T, Result<T> (*Convert)(const Json&), bool Optional>
struct KeyArg {
  using value_type = T;
  std::string_view key;
};
using String = KeyArg<std::string, to_string, false>;
using Bool = KeyArg<bool, to_bool, false>;
using U16 = KeyArg<std::uint16_t, to_u16, false>;
using U32 = KeyArg<std::uint32_t, to_u32, false>;
using OptString = KeyArg<std::optional<std::string>, to_optional_string, true>;
using OptBool = KeyArg<std::optional<bool>, to_optional_bool, true>;
using OptU32List = KeyArg<std::optional<std::vector<std::uint32_t>>, to_optional_u32_list, true>;

struct ChannelArg {
  using value_type = Channel;
  std::string_view key;
};

// The managed state object of type S, taken at its place in the order; reads nothing from the call.
template <typename S>
struct State {
  using value_type = S*;
};

// Reads one argument of a call, or reports why it cannot be read.
class Reader {
 public:
  Reader(std::string_view command, const Json& arguments, CallContext& context)
      : command_(command), arguments_(arguments), context_(context) {}

  template <typename T, Result<T> (*Convert)(const Json&), bool Optional>
  Result<T> read(const KeyArg<T, Convert, Optional>& spec) const {
    const Json* value = find(spec.key);
    if (value == nullptr) {
      if constexpr (Optional) return T{};
      return Error{argument_error(command_, spec.key, missing_key_reason(command_, spec.key))};
    }
    auto converted = Convert(*value);
    if (!converted.ok()) return Error{argument_error(command_, spec.key, converted.error())};
    return converted;
  }

  Result<Channel> read(const ChannelArg& spec) const;

  template <typename S>
  Result<S*> read(const State<S>&) const {
    return state<S>();
  }

 private:
  const Json* find(std::string_view key) const;

  template <typename S>
  S* state() const {
    if constexpr (std::is_same_v<S, ruvo::RuvoState>) return &context_.states.ruvo;
    if constexpr (std::is_same_v<S, pty::PtyManager>) return &context_.states.pty;
    if constexpr (std::is_same_v<S, watcher::WatchManager>) return &context_.states.watches;
  }

  std::string_view command_;
  const Json& arguments_;
  CallContext& context_;
};

// Reads the arguments in the order given; at the first that cannot be read the call is rejected and
// the command is not called. States arrive as pointers and are handed on as references.
template <typename Command, typename... Specs>
Reply call_with(const Reader& reader, Command command, const Specs&... specs) {
  std::tuple<std::optional<typename Specs::value_type>...> values;
  std::optional<Error> failure;
  const auto read_one = [&](auto& slot, const auto& spec) {
    if (failure) return;
    auto value = reader.read(spec);
    if (value.ok()) {
      slot = std::move(value).value();
    } else {
      failure = std::move(value).take_error();
    }
  };
  std::apply([&](auto&... slots) { (read_one(slots, specs), ...); }, values);
  if (failure) return Reply::error(std::move(failure->text));
  const auto pass = [](auto&& slot) -> decltype(auto) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(*slot)>>) {
      return **slot;
    } else {
      return std::move(*slot);
    }
  };
  return std::apply([&](auto&... slots) { return command(pass(slots)...); }, values);
}

}  // namespace app_lib::args
