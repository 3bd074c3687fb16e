/*
 * Keeps opened stores in memory by file name and hands out resource ids that lead to them. `load`
 * reads a store's file the first time and registers a handle; `find` goes from id to handle to
 * store, and `reload` and `save` build on it. Values are changed from outside, on the `Store`
 * itself, which must then be marked `dirty`, or `flush_all` and an unforced `save` pass it over.
 */
#include "shell/store.hpp"

#include <nlohmann/json.hpp>

#include <memory>

#include "shell/atomic_file.hpp"
#include "shell/stored_json.hpp"

namespace app_lib::shell {
namespace {

// A store's handle in the resource table.
struct StoreHandle final : Resource {
  explicit StoreHandle(std::string store_name) : name(std::move(store_name)) {}
  std::string name;
};

// nlohmann::json keeps object members in a sorted map.
nlohmann::json sorted(const Json& value) {
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) out[key] = sorted(member);
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : value) out.push_back(sorted(element));
    return out;
  }
  // A leaf crosses from `Json` to the sorted type as text; bytes that are not UTF-8 are replaced
  // on the way, where the strict handler would throw.
  return nlohmann::json::parse(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

std::string store_file_text(const Json& values) {
  return sorted(values).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_bare_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Result<std::uint32_t> StoreSet::load(std::string_view name, std::optional<int> auto_save_ms) {
  if (!is_bare_file_name(name)) {
    return Error{"invalid store path: only a bare file name is accepted, got `" + std::string(name) + "`"};
  }
  if (auto rid = find_rid(name)) return *rid;
  auto it = stores_.find(name);
  if (it == stores_.end()) {
    Store store;
    store.name = std::string(name);
    store.file = folder_ + "/" + std::string(name);
    store.auto_save_ms = auto_save_ms;
    // The read comes before `emplace`, so a failed one leaves no entry and the next `load` tries
    // the file again.
    auto values = read_stored_json_object(store.file, "store file");
    if (!values) return std::move(values).take_error();
    store.values = std::move(values).value();
    it = stores_.emplace(std::string(name), std::move(store)).first;
  }
  // A store whose id was closed is still in `stores_`: it gets a new handle, its unsaved values
  // stand and `auto_save_ms` is ignored.
  const std::uint32_t rid = resources_.add(std::make_shared<StoreHandle>(it->first));
  rids_[it->first] = rid;
  return rid;
}

std::optional<std::uint32_t> StoreSet::find_rid(std::string_view name) const {
  const auto it = rids_.find(name);
  // Closing an id leaves its entry in `rids_`, so the table decides whether it is still open.
  if (it == rids_.end() || !resources_.get<StoreHandle>(it->second)) return std::nullopt;
  return it->second;
}

Store* StoreSet::find(std::uint32_t rid) {
  const auto handle = resources_.get<StoreHandle>(rid);
  if (!handle) return nullptr;
  // The handle's name was copied from a `stores_` key and no entry is ever erased, so the lookup
  // succeeds; map nodes do not move, so the pointer outlasts later loads.
  return &stores_.find(handle->name)->second;
}

Status StoreSet::reload(std::uint32_t rid) {
  Store* store = find(rid);
  if (!store) return Error{"store not found"};
  auto values = read_stored_json_object(store->file, "store file");
  if (!values) return std::move(values).take_error();
  store->values = std::move(values).value();
  store->dirty = false;
  return ok_status();
}

Status StoreSet::save(std::uint32_t rid, bool force) {
  Store* store = find(rid);
  if (!store) return Error{"store not found"};
  if (!force && !store->dirty) return ok_status();
  return write(*store);
}

Status StoreSet::flush_all() {
  Status first = ok_status();
  for (auto& [name, store] : stores_) {
    if (!store.dirty) continue;
    auto status = write(store);
    // A failure does not keep the remaining stores from being written; the failed one stays dirty,
    // so the next flush tries it again.
    if (!status.ok() && first.ok()) first = std::move(status);
  }
  return first;
}

Status StoreSet::write(Store& store) {
  auto status = write_file_atomically(store.file, store_file_text(store.values));
  if (status.ok()) store.dirty = false;
  return status;
}

}  // namespace app_lib::shell
