/*
 * Gives out resource ids, closes them with whatever they own, and checks ids arriving in calls.
 */
#include "shell/resources.hpp"

#include <string>

namespace app_lib::shell {

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  const std::uint32_t rid = next_rid_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

bool ResourceTable::close(std::uint32_t rid) {
  const auto it = resources_.find(rid);
  if (it == resources_.end()) return false;
  // Read before erase, which may destroy the resource. Erasing before the children are closed also
  // ends a cycle of owners: the second visit finds no id.
  const auto owned = it->second->owned_rids();
  resources_.erase(it);
  for (const auto child : owned) close(child);
  return true;
}

Result<std::uint32_t> read_rid(const Json& arguments, const char* key) {
  const auto it = arguments.find(key);
  // 4294967295 passes; 4294967296, -1 and 3.0 are refused.
  if (it == arguments.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 ||
      it->get<std::int64_t>() > UINT32_MAX) {
    return Error{std::string("invalid args `") + key + "`: expected a resource id"};
  }
  return it->get<std::uint32_t>();
}

}  // namespace app_lib::shell
