// Handing work to the GTK main thread from any thread.
#pragma once

#include <functional>

namespace app_lib::shell {

// Runs `task` on the thread that owns the default main context (at once when called there).
void run_on_main(std::function<void()> task);

}  // namespace app_lib::shell
