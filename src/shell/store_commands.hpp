// The key-value store plug-in's commands over a StoreSet: plugin:store|<command> and resources|close.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "lib/support/json.hpp"
#include "lib/support/reply.hpp"
#include "shell/store.hpp"

namespace app_lib::shell {

// Called after a change with the store's id and its auto-save delay: write it that long after the
// last change.
using ScheduleSave = std::function<void(std::uint32_t rid, int delay_ms)>;

// Answers the store command, or none when `command` is no store command.
std::optional<Reply> store_command(StoreSet& stores, std::string_view command, const Json& arguments,
                                   const ScheduleSave& schedule_save);

// resources|close {rid}.
Reply close_resource(StoreSet& stores, const Json& arguments);

}  // namespace app_lib::shell
