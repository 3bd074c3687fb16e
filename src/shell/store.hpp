// The key-value store plug-in's data: JSON files in the application data folder, kept open for the
// whole process so that a page reload finds every value set before, written or not.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/resources.hpp"

namespace app_lib::shell {

inline constexpr int kDefaultAutoSaveMs = 100;

struct Store {
  std::string name;  // the bare file name the page gave
  std::string file;  // absolute path
  Json values = Json::object();
  bool dirty = false;                                    // changed since last written
  std::optional<int> auto_save_ms = kDefaultAutoSaveMs;  // none: written only on save and on exit
};

// The text a store file holds: members in ascending key order at every level, indented by two.
std::string store_file_text(const Json& values);

// Only a bare file name is accepted: not empty, no "/", no NUL, not "." or "..".
bool is_bare_file_name(std::string_view name);

class StoreSet {
 public:
  // Store ids come from `resources`, which must outlive the set.
  StoreSet(std::string folder, ResourceTable& resources) : folder_(std::move(folder)), resources_(resources) {}

  // Opens the named store (lazily reading its file) and answers its resource id; a store already open
  // answers its id again. `auto_save_ms` applies to a store opened here for the first time. A file
  // that is there but cannot be read answers an error, and no store is opened on it.
  Result<std::uint32_t> load(std::string_view name, std::optional<int> auto_save_ms = kDefaultAutoSaveMs);
  // The resource id of an open store, if any. Closing the id (resources|close) keeps the store's values
  // with the process; they are still written on exit.
  std::optional<std::uint32_t> find_rid(std::string_view name) const;
  Store* find(std::uint32_t rid);
  // Replaces the values with the file's content; one that cannot be read answers an error and keeps them.
  Status reload(std::uint32_t rid);
  // Writes the store now if it changed (or always, with `force`).
  Status save(std::uint32_t rid, bool force = true);
  // Writes every changed store; answers the first failure.
  Status flush_all();

 private:
  Status write(Store& store);

  std::string folder_;
  std::map<std::string, Store, std::less<>> stores_;  // by file name
  ResourceTable& resources_;
  std::map<std::string, std::uint32_t, std::less<>> rids_;  // by file name; closing the id in the table ends it
};

}  // namespace app_lib::shell
