// The one place where an operating-system error becomes text. The text never names a path.
#pragma once

#include <string>

namespace app_lib::support {

// glibc's English description of the error number, then " (os error N)",
// e.g. "No such file or directory (os error 2)". Independent of the process locale.
std::string system_error_text(int error_number);

}  // namespace app_lib::support
