/*
 * Converts a call's JSON values to C++ types without coercion: the string "80" is no number, and 1
 * is no boolean. The converters return a bare mismatch reason, which Reader::read wraps with
 * argument_error to name the command and key. Reader looks the key up first, so an absent key is
 * settled before a converter runs.
 */
#include "lib/args.hpp"

#include <limits>

namespace app_lib::args {
namespace {

// How a JSON value is named in a mismatch reason.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + to_json_text(value);
    case Json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

Error invalid_type(const Json& value, std::string_view expected) {
  return Error{"invalid type: " + describe(value) + ", expected " + std::string(expected)};
}

// An integer that does not fit is an invalid value, anything else an invalid type. For u16, 70000
// gives "invalid value: integer `70000`, expected u16", and -1 likewise, while 80.0 is held as a
// float and is an invalid type. Parsed JSON holds non-negative integers as unsigned, so a signed
// one reaching the last return is negative.
template <typename T>
Result<T> to_unsigned(const Json& value, std::string_view name) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= std::numeric_limits<T>::max()) return static_cast<T>(n);
  } else if (!value.is_number_integer()) {
    return invalid_type(value, name);
  }
  return Error{"invalid value: " + describe(value) + ", expected " + std::string(name)};
}

}  // namespace

Result<std::string> to_string(const Json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

Result<bool> to_bool(const Json& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

Result<std::uint16_t> to_u16(const Json& value) { return to_unsigned<std::uint16_t>(value, "u16"); }

Result<std::uint32_t> to_u32(const Json& value) { return to_unsigned<std::uint32_t>(value, "u32"); }

// Null succeeds with none; a value of the wrong type is still an error, not none.
Result<std::optional<std::string>> to_optional_string(const Json& value) {
  if (value.is_null()) return std::optional<std::string>{};
  auto text = to_string(value);
  if (!text.ok()) return std::move(text).take_error();
  return std::optional<std::string>{std::move(text).value()};
}

Result<std::optional<bool>> to_optional_bool(const Json& value) {
  if (value.is_null()) return std::optional<bool>{};
  auto flag = to_bool(value);
  if (!flag.ok()) return std::move(flag).take_error();
  return std::optional<bool>{flag.value()};
}

// One bad element refuses the whole list: [1, -2] fails with the reason for -2, without its index.
// A null element is refused too, and [] gives an empty list, distinct from the none that null
// gives.
Result<std::optional<std::vector<std::uint32_t>>> to_optional_u32_list(const Json& value) {
  if (value.is_null()) return std::optional<std::vector<std::uint32_t>>{};
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<std::uint32_t> list;
  list.reserve(value.size());
  for (const auto& element : value) {
    auto n = to_u32(element);
    if (!n.ok()) return std::move(n).take_error();
    list.push_back(n.value());
  }
  return std::optional<std::vector<std::uint32_t>>{std::move(list)};
}

std::string argument_error(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  std::string text = "command ";
  text.append(command).append(" missing required key ").append(key);
  return text;
}

// Arguments that are no object count as having no keys. The pointer refers into the call's JSON
// and lasts no longer than it.
const Json* Reader::find(std::string_view key) const {
  if (!arguments_.is_object()) return nullptr;
  const auto it = arguments_.find(std::string(key));
  return it == arguments_.end() ? nullptr : &*it;
}

Result<Channel> Reader::read(const ChannelArg& spec) const {
  const Json* value = find(spec.key);
  if (value == nullptr) return Error{argument_error(command_, spec.key, missing_key_reason(command_, spec.key))};
  if (!value->is_string()) {
    return Error{argument_error(command_, spec.key, invalid_type(*value, "a string").text)};
  }
  const auto& text = value->get_ref<const std::string&>();
  // Text that is no channel reference is answered with channel_error alone, outside the
  // argument-error frame used above.
  const auto id = parse_channel_reference(text);
  if (!id) return Error{channel_error(text)};
  return Channel(*id, context_.channels);
}

}  // namespace app_lib::args
