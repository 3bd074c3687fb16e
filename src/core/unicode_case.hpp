// Locale-independent Unicode lower-casing, the one key used for name order.
#pragma once

#include <string>
#include <string_view>

namespace app_lib::support {

// The full Unicode lower-case mapping of well-formed UTF-8 text (context-sensitive Final_Sigma
// included), the same whatever the process locale is.
std::string to_lower(std::string_view text);

}  // namespace app_lib::support
