// What a command answers: a JSON value (built, or already written out as text), raw bytes, or an
// error string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/json.hpp"
#include "core/result.hpp"

namespace app_lib {

// Raw answer bytes, held in a string so that a file read whole is handed on without a copy.
using Bytes = std::string;

class Reply {
 public:
  static Reply value(Json value) { return Reply(std::move(value)); }
  static Reply null() { return Reply(Json(nullptr)); }
  // A value written out as compact JSON text by the command itself, for an answer so large that
  // building it as a value and dumping that would take long: it is handed on as it is.
  static Reply json_text(std::string text) { return Reply(JsonText{std::move(text), std::nullopt}); }
  static Reply bytes(Bytes bytes) { return Reply(std::move(bytes)); }
  static Reply error(std::string text) { return Reply(Error{std::move(text)}); }
  // An error value of a module becomes the command's error answer, a value its JSON answer.
  template <typename T, typename Encode>
  static Reply from(Result<T> result, Encode encode) {
    if (!result.ok()) return error(result.error());
    return value(encode(std::move(result).value()));
  }

  bool is_value() const { return payload_.index() == 0 || payload_.index() == 3; }
  bool is_bytes() const { return payload_.index() == 1; }
  bool is_error() const { return payload_.index() == 2; }
  // The value; one given as text is parsed on first use.
  const Json& json() const {
    if (const auto* text = std::get_if<3>(&payload_)) {
      if (!text->parsed) text->parsed = Json::parse(text->text);
      return *text->parsed;
    }
    return std::get<0>(payload_);
  }
  Json take_json() && {
    if (payload_.index() == 3) return json();
    return std::get<0>(std::move(payload_));
  }
  // The value as compact JSON text: the text it was given as, or the dump of the value.
  std::string take_json_text() && {
    if (auto* text = std::get_if<3>(&payload_)) return std::move(text->text);
    return to_json_text(std::get<0>(payload_));
  }
  const Bytes& raw() const { return std::get<1>(payload_); }
  Bytes take_raw() && { return std::get<1>(std::move(payload_)); }
  const std::string& error_text() const { return std::get<2>(payload_).text; }

 private:
  explicit Reply(Json value) : payload_(std::in_place_index<0>, std::move(value)) {}
  explicit Reply(Bytes bytes) : payload_(std::in_place_index<1>, std::move(bytes)) {}
  explicit Reply(Error error) : payload_(std::in_place_index<2>, std::move(error)) {}
  struct JsonText {
    std::string text;
    mutable std::optional<Json> parsed;
  };
  explicit Reply(JsonText text) : payload_(std::in_place_index<3>, std::move(text)) {}
  std::variant<Json, Bytes, Error, JsonText> payload_;
};

// The answer of a command whose owner has not landed yet; its arguments were still read and checked.
inline Reply not_implemented(std::string_view command) {
  return Reply::error("notImplemented: " + std::string(command));
}

}  // namespace app_lib
