// What the host of the dispatcher (the web-view shell, or the headless runner) supplies to every call.
#pragma once

#include <memory>

#include "core/channel.hpp"

namespace app_lib {

// The three managed state objects (lib/state_objects.hpp); the hosts only pass them on.
struct StateObjects;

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
