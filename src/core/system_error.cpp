/*
 * Turns an error number into text; one glibc has no description for, such as 9999, gives "Unknown
 * error 9999 (os error 9999)".
 */
#include "core/system_error.hpp"

#include <cstring>

namespace app_lib::support {

std::string system_error_text(int error_number) {
  const char* description = strerrordesc_np(error_number);
  std::string text = description != nullptr ? description : "Unknown error " + std::to_string(error_number);
  return text + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace app_lib::support
