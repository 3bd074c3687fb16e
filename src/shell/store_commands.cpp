/*
 * Turns a store command and its JSON arguments into calls on a `StoreSet` and a `Reply`. `load`
 * and `get_store` take a file name and answer an id; the other commands take that id, look the
 * store up and work directly on its values. Commands that alter values go through `changed`, which
 * marks the store dirty and asks the caller to schedule a write, so no file is written here except
 * by `save`.
 */
#include "shell/store_commands.hpp"

#include <string>

namespace app_lib::shell {
namespace {

Result<std::uint32_t> read_rid(const Json& arguments) {
  const auto it = arguments.find("rid");
  // The range is tested as a signed 64-bit number before narrowing: -1 and 4294967296 are refused,
  // not wrapped to another store's id. A float such as 3.0 is no integer here and is refused too.
  if (it == arguments.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 ||
      it->get<std::int64_t>() > UINT32_MAX) {
    return Error{"invalid args `rid`: expected a resource id"};
  }
  return it->get<std::uint32_t>();
}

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
  if (auto_save == options->end() || auto_save->is_null() || *auto_save == true) return kDefaultAutoSaveMs;
  // None switches the timed write off, whereas a delay of 0 still asks for a write.
  if (*auto_save == false) return std::nullopt;
  if (auto_save->is_number()) {
    const double ms = auto_save->get<double>();
    // Clamped before the cast, since converting a double that does not fit an int is undefined: -5
    // gives 0, 250.7 gives 250 and 5000000 gives 3600000, one hour.
    return ms < 0 ? 0 : ms > 3600000 ? 3600000 : static_cast<int>(ms);
  }
  return kDefaultAutoSaveMs;
}

void changed(Store& store, std::uint32_t rid, const ScheduleSave& schedule_save) {
  // Marked dirty whether or not a write gets scheduled, so a store without auto-save is still
  // picked up by `flush_all`.
  store.dirty = true;
  if (store.auto_save_ms && schedule_save) schedule_save(rid, *store.auto_save_ms);
}

}  // namespace

std::optional<Reply> store_command(StoreSet& stores, std::string_view command, const Json& arguments,
                                   const ScheduleSave& schedule_save) {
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
  // Tested before the id is read, so that a command that belongs elsewhere answers none and not an
  // error about its arguments.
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
      // The second element tells a stored null from a missing key: `[null, true]` against `[null,
      // false]`.
      pair.push_back(it == values.end() ? Json(nullptr) : *it);
      pair.push_back(it != values.end());
      return Reply::value(std::move(pair));
    }
    if (command == "has") return Reply::value(it != values.end());
    if (command == "delete") {
      // Nothing was removed, so the store is not marked and no write is scheduled.
      if (it == values.end()) return Reply::value(false);
      values.erase(it);
      changed(*store, rid.value(), schedule_save);
      return Reply::value(true);
    }
    const auto value = arguments.find("value");
    // A missing `value` stores null, so the key exists afterwards. Setting an equal value still
    // counts as a change.
    values[key.value()] = value == arguments.end() ? Json(nullptr) : *value;
    changed(*store, rid.value(), schedule_save);
    return Reply::null();
  }
  if (command == "clear" || command == "reset") {
    // Both commands empty the store, as no default values are kept that `reset` could go back to.
    values = Json::object();
    changed(*store, rid.value(), schedule_save);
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
    // This drops changes not yet written; on an error the values in memory stay as they were.
    auto status = stores.reload(rid.value());
    return status ? Reply::null() : Reply::error(status.error());
  }
  // `save` is the one name left of the list, so a command added to `kStoreCommands` needs its own
  // branch above. The default `force` writes the file even when nothing changed.
  auto status = stores.save(rid.value());
  return status ? Reply::null() : Reply::error(status.error());
}

Reply close_resource(StoreSet& stores, const Json& arguments) {
  auto rid = read_rid(arguments);
  if (!rid) return Reply::error(rid.error());
  stores.close(rid.value());
  return Reply::null();
}

}  // namespace app_lib::shell
