// The messages of a terminal session's channel.
#pragma once

#include <optional>
#include <string>

#include "core/json.hpp"
#include "shell_integration/parser.hpp"

namespace app_lib::pty {

Json shell_event_json(const shell_integration::ShellEvent& event);
Json data_message(std::string text);
Json exit_message(std::optional<int> code);
Json shell_message(const shell_integration::ShellEvent& event);

}  // namespace app_lib::pty
