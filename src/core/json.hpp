// JSON at the edge: answers and channel messages keep their keys in the order they were set.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace app_lib {

using Json = nlohmann::ordered_json;

// Compact JSON text; invalid UTF-8 inside strings is replaced instead of throwing.
std::string to_json_text(const Json& value);

}  // namespace app_lib
