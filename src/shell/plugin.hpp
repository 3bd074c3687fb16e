// The shell's plug-ins: each one answers the `plugin:<module>|<command>` calls of its module. The
// table routes a call to its module's plug-in after the grant check; the shell owns the table.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/context.hpp"
#include "core/channel.hpp"
#include "core/json.hpp"
#include "core/reply.hpp"
#include "core/result.hpp"
#include "shell/events.hpp"
#include "shell/resources.hpp"

namespace app_lib::shell {

// Answers a call, now or later; always on the main thread.
using Respond = std::function<void(Reply)>;

struct PluginCall {
  std::string key;      // "plugin:<module>|<command>"
  std::string command;  // the part after "|"
  Json arguments;       // always an object
  Respond respond;
};

// "not supported on this platform: <key>": a granted call with no meaning here.
std::string not_supported(std::string_view key);
void answer_not_supported(const PluginCall& call);

// What the shell offers its plug-ins. Main thread.
class PluginHost {
 public:
  virtual ~PluginHost() = default;
  virtual const app_config::ConfigContext& config() const = 0;
  virtual bool automation() const = 0;
  // The main window; null once it is destroyed.
  virtual GtkWindow* main_window() = 0;
  // The main window's web view and the vertical box holding it (the menu bar goes at its top); null
  // once the window is destroyed.
  virtual WebKitWebView* web_view() = 0;
  virtual GtkBox* window_box() = 0;
  // The generation of the page now shown, raised by every new document.
  virtual std::uint64_t page_generation() const = 0;
  // Sends a message to channel `channel` of page `page`; dropped when another page is shown by then.
  virtual void send_to_channel(std::uint64_t page, std::uint32_t channel, const Json& message) = 0;
  virtual ResourceTable& resources() = 0;
  virtual EventRegistry& events() = 0;
  // Sends the event to every listener of the page.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // Destroys the main window without asking the page.
  virtual void destroy_window() = 0;
  // Waits (bounded) for the running command, ends terminals and watches, flushes everything and
  // re-executes the process; answers only when that failed, with the process going on as before.
  virtual Status restart() = 0;
  // The running executable's real path, captured at start-up.
  virtual const std::string& executable_path() const = 0;
  // The workspace's open folder, when one is open.
  virtual std::optional<std::string> open_folder() const = 0;
  // Channels of the page now shown.
  virtual std::shared_ptr<ChannelSink> page_channels() = 0;
  virtual void save_window_state() = 0;
  virtual void restore_window_state() = 0;
  // The values of the store named `name` (a bare file name) have changed.
  virtual void store_changed(std::string_view name, const Json& values) = 0;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual void call(const PluginCall& call) = 0;
  // Writes what is pending: before the process ends, the window closes or a restart.
  virtual void flush() {}
};

class PluginTable {
 public:
  // Replaces a plug-in already registered under `module`.
  void add(std::string module, std::unique_ptr<Plugin> plugin);
  bool has(std::string_view module) const;
  // Runs a granted call `key` on its module's plug-in; a module with none answers not_supported.
  void route(std::string_view key, const Json& arguments, Respond respond) const;
  void flush_all() const;

 private:
  std::map<std::string, std::unique_ptr<Plugin>, std::less<>> plugins_;
};

}  // namespace app_lib::shell
