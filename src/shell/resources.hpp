// The handles given to the page (`rid`): one table for every kind of resource, so that ids never
// collide and `plugin:resources|close` releases any of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace app_lib::shell {

// What a handle points at; released when the last holder lets go of it.
class Resource {
 public:
  virtual ~Resource() = default;
  // Handles released together with this one.
  virtual std::vector<std::uint32_t> owned_rids() const { return {}; }
};

class ResourceTable {
 public:
  // Hands out a new id, never one given before.
  std::uint32_t add(std::shared_ptr<Resource> resource);
  // The resource of `rid` when it is open and of type T.
  template <typename T>
  std::shared_ptr<T> get(std::uint32_t rid) const {
    const auto it = resources_.find(rid);
    return it == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  // Forgets the id and those its resource owns; answers whether it was open.
  bool close(std::uint32_t rid);
  // Closes every open id whose resource `test` accepts.
  template <typename Test>
  void close_if(Test test) {
    std::vector<std::uint32_t> ids;
    for (const auto& [rid, resource] : resources_) {
      if (test(*resource)) ids.push_back(rid);
    }
    for (const auto rid : ids) close(rid);
  }
  std::size_t size() const { return resources_.size(); }

 private:
  std::map<std::uint32_t, std::shared_ptr<Resource>> resources_;
  std::uint32_t next_rid_ = 1;
};

// The resource id under `key` of a call's arguments.
Result<std::uint32_t> read_rid(const Json& arguments, const char* key = "rid");

}  // namespace app_lib::shell
