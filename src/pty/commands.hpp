// Terminal-session commands, as the dispatcher calls them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/channel.hpp"
#include "core/reply.hpp"
#include "pty/manager.hpp"

namespace app_lib::pty {

// Replies with the new session's id as a number; the session's messages go to `on_event`.
Reply pty_create(PtyManager& state, std::uint16_t cols, std::uint16_t rows, std::optional<std::string> cwd,
                 std::optional<std::string> shell, Channel on_event);
// Replies null on success, otherwise with an error text, as resize and kill do.
Reply pty_write(PtyManager& state, std::uint32_t id, std::string data);
Reply pty_resize(PtyManager& state, std::uint32_t id, std::uint16_t cols, std::uint16_t rows);
Reply pty_kill(PtyManager& state, std::uint32_t id);
// Replies with an array, empty when there are no sessions.
Reply pty_list(PtyManager& state);

}  // namespace app_lib::pty
