/*
 * Serves the page's store commands and writes changed stores back after a quiet period.
 * `StorePlugin::call` hands each command to `store_command`, which works on the `StoreSet` and
 * reports changes through a callback; that callback restarts the store's save timer and tells the
 * host. Timers run on the GLib main loop and save only a store that is still dirty. `flush`
 * replaces the waiting timers with one immediate write of all dirty stores, and must come before
 * destruction if pending changes are to reach the disk.
 */
#include "shell/store_plugin.hpp"

#include <map>
#include <string>

namespace app_lib::shell {
namespace {

Result<std::string> read_string(const Json& arguments, const char* key) {
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string())
    return Error{std::string("invalid args `") + key + "`: expected a string"};
  return it->get<std::string>();
}

// options.autoSave: a number of milliseconds, false for none, absent for the default.
std::optional<int> read_auto_save(const Json& arguments) {
  const auto options = arguments.find("options");
  if (options == arguments.end() || !options->is_object()) return kDefaultAutoSaveMs;
  const auto auto_save = options->find("autoSave");
  // An absent, null or true `autoSave` means the default delay; so does a value of an unexpected
  // type, such as a string, at the end.
  if (auto_save == options->end() || auto_save->is_null() || *auto_save == true) return kDefaultAutoSaveMs;
  if (*auto_save == false) return std::nullopt;
  if (auto_save->is_number()) {
    const double ms = auto_save->get<double>();
    // The limits come before the cast because an int cannot hold every double: 1e12 becomes
    // 3600000 and -1 becomes 0, while 99.9 is cut to 99.
    return ms < 0 ? 0 : ms > 3600000 ? 3600000 : static_cast<int>(ms);
  }
  return kDefaultAutoSaveMs;
}

void mark_changed(Store& store, std::uint32_t rid, const StoreChanged& changed) {
  // Set before the callback runs, because a timed save skips a store that is not dirty.
  store.dirty = true;
  if (changed) changed(rid, store);
}

}  // namespace

std::optional<Reply> store_command(StoreSet& stores, std::string_view command, const Json& arguments,
                                   const StoreChanged& changed) {
  if (command == "load") {
    auto path = read_string(arguments, "path");
    if (!path) return Reply::error(path.error());
    auto rid = stores.load(path.value(), read_auto_save(arguments));
    if (!rid) return Reply::error(rid.error());
    return Reply::value(rid.value());
  }
  if (command == "get_store") {
    auto path = read_string(arguments, "path");
    if (!path) return Reply::error(path.error());
    const auto rid = stores.find_rid(path.value());
    return rid ? Reply::value(*rid) : Reply::null();
  }
  static constexpr std::string_view kStoreCommands[] = {"get",  "set",    "has",     "delete", "clear",  "reset",
                                                        "keys", "values", "entries", "length", "reload", "save"};
  bool known = false;
  for (const auto name : kStoreCommands) known = known || name == command;
  // None makes `StorePlugin::call` answer that the command is not supported, before a missing
  // `rid` could be reported.
  if (!known) return std::nullopt;

  auto rid = read_rid(arguments);
  if (!rid) return Reply::error(rid.error());
  Store* store = stores.find(rid.value());
  if (!store) return Reply::error("store not found: resource id " + std::to_string(rid.value()) + " is not open");
  Json& values = store->values;

  if (command == "get" || command == "set" || command == "has" || command == "delete") {
    auto key = read_string(arguments, "key");
    if (!key) return Reply::error(key.error());
    const auto it = values.find(key.value());
    if (command == "get") {
      Json pair = Json::array();
      pair.push_back(it == values.end() ? Json(nullptr) : *it);
      // Whether the key exists goes along with the value, as a stored null would otherwise look
      // like a missing key.
      pair.push_back(it != values.end());
      return Reply::value(std::move(pair));
    }
    if (command == "has") return Reply::value(it != values.end());
    if (command == "delete") {
      // Deleting a missing key is no change: no timer is restarted and the host is not told.
      if (it == values.end()) return Reply::value(false);
      values.erase(it);
      mark_changed(*store, rid.value(), changed);
      return Reply::value(true);
    }
    const auto value = arguments.find("value");
    // Without a `value` argument the key is set to null, not removed.
    values[key.value()] = value == arguments.end() ? Json(nullptr) : *value;
    mark_changed(*store, rid.value(), changed);
    return Reply::null();
  }
  if (command == "clear" || command == "reset") {
    values = Json::object();
    mark_changed(*store, rid.value(), changed);
    return Reply::null();
  }
  if (command == "keys" || command == "values" || command == "entries") {
    Json list = Json::array();
    for (const auto& [key, value] : values.items()) {
      if (command == "keys")
        list.push_back(key);
      else if (command == "values")
        list.push_back(value);
      else
        list.push_back(Json::array({key, value}));
    }
    return Reply::value(std::move(list));
  }
  if (command == "length") return Reply::value(values.size());
  if (command == "reload") {
    auto status = stores.reload(rid.value());
    return status ? Reply::null() : Reply::error(status.error());
  }
  // An explicit save writes even a clean store. A timer still waiting for it then finds nothing
  // dirty and writes nothing.
  auto status = stores.save(rid.value());
  return status ? Reply::null() : Reply::error(status.error());
}

namespace {

class StorePlugin final : public Plugin {
 public:
  explicit StorePlugin(PluginHost& host)
      : host_(host), stores_(std::string(g_get_user_data_dir()) + "/" + host.config().identifier, host.resources()) {}
  StorePlugin(const StorePlugin&) = delete;
  StorePlugin& operator=(const StorePlugin&) = delete;
  ~StorePlugin() override {
    // Each timer holds a plain pointer to this plug-in, so none may outlive it. Removing them
    // writes nothing.
    for (auto& [rid, source] : save_timers_) g_source_remove(source);
  }

  void call(const PluginCall& call) override {
    auto reply = store_command(stores_, call.command, call.arguments, [this](std::uint32_t rid, const Store& store) {
      // Without an auto-save delay no timer starts; the host still hears of the change, and the
      // store waits for `save` or `flush`.
      if (store.auto_save_ms) schedule_save(rid, *store.auto_save_ms);
      host_.store_changed(store.name, store.values);
    });
    if (!reply) return answer_not_supported(call);
    call.respond(std::move(*reply));
  }

  void flush() override {
    // The timers go first, as `flush_all` covers every dirty store whether or not a timer was
    // waiting for it.
    for (auto& [rid, source] : save_timers_) g_source_remove(source);
    save_timers_.clear();
    if (auto status = stores_.flush_all(); !status)
      g_printerr("ruvo: could not write a store: %s\n", status.error().c_str());
  }

 private:
  // Restarts the wait, so a burst of changes ends in one write: with a delay of 100, changes at 0
  // and 60 ms remove the first timer and save at 160 ms.
  void schedule_save(std::uint32_t rid, int delay_ms) {
    if (const auto it = save_timers_.find(rid); it != save_timers_.end()) {
      g_source_remove(it->second);
      save_timers_.erase(it);
    }
    struct Timer {
      StorePlugin* plugin;
      std::uint32_t rid;
    };
    auto* timer = new Timer{this, rid};
    const guint source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay_ms),
        [](gpointer data) -> gboolean {
          auto* t = static_cast<Timer*>(data);
          // The source ends when this callback returns, so its id is forgotten first; otherwise a
          // later change would call `g_source_remove` on a source that no longer exists.
          t->plugin->save_timers_.erase(t->rid);
          // Unforced, so a store already written since the change is left alone. After a failed
          // write it stays dirty for the next change or flush.
          if (auto status = t->plugin->stores_.save(t->rid, false); !status) {
            g_printerr("ruvo: could not write a store: %s\n", status.error().c_str());
          }
          return G_SOURCE_REMOVE;
        },
        timer, [](gpointer data) { delete static_cast<Timer*>(data); });
    save_timers_[rid] = source;
  }

  PluginHost& host_;
  StoreSet stores_;
  std::map<std::uint32_t, guint> save_timers_;
};

}  // namespace

std::unique_ptr<Plugin> make_store_plugin(PluginHost& host) { return std::make_unique<StorePlugin>(host); }

}  // namespace app_lib::shell
