// The three managed state objects, constructed (registered) in this order and kept for the process.
#pragma once

#include "core/host.hpp"
#include "pty/manager.hpp"
#include "ruvo/state.hpp"
#include "watcher/manager.hpp"

namespace app_lib {

struct StateObjects {
  pty::PtyManager pty;
  watcher::WatchManager watches;
  ruvo::RuvoState ruvo;
};

}  // namespace app_lib
