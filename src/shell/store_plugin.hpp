// The key-value store plug-in: plugin:store|<command> over a StoreSet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/json.hpp"
#include "core/reply.hpp"
#include "shell/plugin.hpp"
#include "shell/store.hpp"

namespace app_lib::shell {

// Called after a change with the store's id and its auto-save delay: write it that long after the
// last change.
using ScheduleSave = std::function<void(std::uint32_t rid, int delay_ms)>;

// Answers the store command, or none when `command` is no store command.
std::optional<Reply> store_command(StoreSet& stores, std::string_view command, const Json& arguments,
                                   const ScheduleSave& schedule_save);

// Stores in the application data folder; each written its auto-save delay after its last change, and
// every changed one on flush.
std::unique_ptr<Plugin> make_store_plugin(PluginHost& host);

}  // namespace app_lib::shell
