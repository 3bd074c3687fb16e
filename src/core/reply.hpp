// What a command answers: a JSON value, raw bytes, or an error string.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace app_lib {

using Bytes = std::vector<std::uint8_t>;

class Reply {
 public:
  static Reply value(Json value) { return Reply(std::move(value)); }
  static Reply null() { return Reply(Json(nullptr)); }
  static Reply bytes(Bytes bytes) { return Reply(std::move(bytes)); }
  static Reply error(std::string text) { return Reply(Error{std::move(text)}); }
  // An error value of a module becomes the command's error answer, a value its JSON answer.
  template <typename T, typename Encode>
  static Reply from(Result<T> result, Encode encode) {
    if (!result.ok()) return error(result.error());
    return value(encode(std::move(result).value()));
  }

  bool is_value() const { return payload_.index() == 0; }
  bool is_bytes() const { return payload_.index() == 1; }
  bool is_error() const { return payload_.index() == 2; }
  const Json& json() const { return std::get<0>(payload_); }
  Json take_json() && { return std::get<0>(std::move(payload_)); }
  const Bytes& raw() const { return std::get<1>(payload_); }
  const std::string& error_text() const { return std::get<2>(payload_).text; }

 private:
  explicit Reply(Json value) : payload_(std::move(value)) {}
  explicit Reply(Bytes bytes) : payload_(std::move(bytes)) {}
  explicit Reply(Error error) : payload_(std::move(error)) {}
  std::variant<Json, Bytes, Error> payload_;
};

// The answer of a command whose owner has not landed yet; its arguments were still read and checked.
inline Reply not_implemented(std::string_view command) {
  return Reply::error("notImplemented: " + std::string(command));
}

}  // namespace app_lib
