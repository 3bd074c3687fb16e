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

// Called after every change of a store's values, with its id and the store: one with an auto-save
// delay is written that long after its last change.
using StoreChanged = std::function<void(std::uint32_t rid, const Store& store)>;

// Answers the store command, or none when `command` is no store command.
std::optional<Reply> store_command(StoreSet& stores, std::string_view command, const Json& arguments,
                                   const StoreChanged& changed);

// Stores in the application data folder; each written its auto-save delay after its last change, and
// every changed one on flush. The host hears of every change (PluginHost::store_changed).
std::unique_ptr<Plugin> make_store_plugin(PluginHost& host);

}  // namespace app_lib::shell
