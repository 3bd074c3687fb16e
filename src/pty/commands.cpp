/*
 * Adapts terminal-session commands to PtyManager calls and turns each result into a reply. The
 * functions keep no state of their own; sessions live in the manager passed in. Failures travel
 * back as the manager's error text.
 */
#include "pty/commands.hpp"

#include <utility>

namespace app_lib::pty {
namespace {

Reply null_or_error(const Status& status) { return status ? Reply::null() : Reply::error(status.error()); }

Json session_info_json(const PtySessionInfo& info) {
  Json json = Json::object();
  json["id"] = info.id;
  json["shell"] = info.shell;
  return json;
}

}  // namespace

Reply pty_create(PtyManager& state, std::uint16_t cols, std::uint16_t rows, std::optional<std::string> cwd,
                 std::optional<std::string> shell, Channel on_event) {
  // The request is filled by position, `cols` before `rows`. Both have the same type, so the
  // compiler would not notice a swap.
  return Reply::from(state.create(PtyCreateRequest{cols, rows, std::move(cwd), std::move(shell)}, std::move(on_event)),
                     [](std::uint32_t id) { return Json(id); });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the dispatcher's signature
Reply pty_write(PtyManager& state, std::uint32_t id, std::string data) { return null_or_error(state.write(id, data)); }

Reply pty_resize(PtyManager& state, std::uint32_t id, std::uint16_t cols, std::uint16_t rows) {
  return null_or_error(state.resize(id, cols, rows));
}

Reply pty_kill(PtyManager& state, std::uint32_t id) { return null_or_error(state.kill(id)); }

Reply pty_list(PtyManager& state) {
  Json list = Json::array();
  // Works on the copy returned by the manager, so no registry lock is held while the JSON is
  // built.
  for (const auto& info : state.list()) list.push_back(session_info_json(info));
  return Reply::value(std::move(list));
}

}  // namespace app_lib::pty
