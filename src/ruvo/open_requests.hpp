// Paths the operating system asks the application to open, kept until the page takes them.
#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"
#include "ruvo/state.hpp"

namespace app_lib::ruvo {

// Appends the paths in their order; "lockPoisoned" drops them. Announce them only on success.
Status queue_open_paths(RuvoState& state, std::vector<std::string> paths);

}  // namespace app_lib::ruvo
