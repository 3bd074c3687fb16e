/*
 * Writes a JSON value as one line, leaving non-ASCII characters unescaped.
 */
#include "core/json.hpp"

namespace app_lib {

std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace app_lib
