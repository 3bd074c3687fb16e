// What the host of the dispatcher (the web-view shell, or the headless runner) supplies to every call.
#pragma once

#include <memory>

#include "lib/support/channel.hpp"
#include "pty/manager.hpp"
#include "ruvo/state.hpp"
#include "watcher/manager.hpp"

namespace app_lib {

// The three managed state objects, constructed (registered) in this order and kept for the process.
struct StateObjects {
  pty::PtyManager pty;
  watcher::WatchManager watches;
  ruvo::RuvoState ruvo;
};

// The application handle: how a command asks the host to end the application.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual void exit(int status) = 0;
};

struct CallContext {
  StateObjects& states;
  AppHandle& app;
  std::shared_ptr<ChannelSink> channels;
};

}  // namespace app_lib
