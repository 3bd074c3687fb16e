// The updater plug-in: `check` reads the release feed, `download_and_install` downloads, verifies and
// installs the update a check found, reporting progress over the call's channel. The work runs on a
// thread of the plug-in's own and answers through the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "config/context.hpp"
#include "lib/support/channel.hpp"
#include "lib/support/json.hpp"
#include "lib/support/reply.hpp"

namespace app_lib::shell {

// What the plug-in needs of the shell. Main thread.
class UpdaterHost {
 public:
  virtual ~UpdaterHost() = default;
  virtual const app_config::ConfigContext& configuration() const = 0;
  virtual bool automation() const = 0;
  // The running executable's real path, captured at start-up.
  virtual const std::string& executable_path() const = 0;
  // Channels of the page now shown.
  virtual std::shared_ptr<ChannelSink> page_channels() = 0;
};

struct JobState;
class BridgeWorker;
struct UpdateHandle;

class UpdaterPlugin {
 public:
  using Respond = std::function<void(Reply)>;
  explicit UpdaterPlugin(UpdaterHost& host);
  UpdaterPlugin(const UpdaterPlugin&) = delete;
  UpdaterPlugin& operator=(const UpdaterPlugin&) = delete;
  ~UpdaterPlugin();

  void call(const std::string& command, const Json& arguments, const Respond& respond);
  // Releases a found update's handle; false for a handle that is not one.
  bool close(std::uint32_t rid);

 private:
  void check(const Respond& respond);
  void download_and_install(const Json& arguments, const Respond& respond);
  template <typename Job, typename Answer>
  void in_background(Job job, Answer answer);

  UpdaterHost& host_;
  std::shared_ptr<JobState> jobs_;
  std::unique_ptr<BridgeWorker> worker_;
  std::map<std::uint32_t, std::shared_ptr<const UpdateHandle>> updates_;
  std::uint32_t next_rid_ = 1u << 30;
};

}  // namespace app_lib::shell
