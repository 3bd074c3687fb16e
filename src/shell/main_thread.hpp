// Handing work to the GTK main thread from any thread.
#pragma once

#include <functional>

namespace app_lib::shell {

// Runs `task` on the thread that runs the default main context's loop: at once when called there,
// otherwise queued for that loop (and dropped if it never runs again).
void run_on_main(std::function<void()> task);

}  // namespace app_lib::shell
