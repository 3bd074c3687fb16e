// What a new terminal session starts: the shell program, its environment, its folder and its size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app_lib::pty {

inline constexpr const char* DEFAULT_SHELL = "/bin/zsh";

struct TerminalSize {
  std::uint16_t rows;
  std::uint16_t cols;
};

// The size with each side raised to 1 when it is 0.
TerminalSize clamp_size(std::uint16_t rows, std::uint16_t cols);

// The argument when present and not empty; else SHELL when set and valid UTF-8 (even empty);
// else DEFAULT_SHELL.
std::string choose_shell(const std::optional<std::string>& argument, const char* shell_variable);

// The environment entries ("NAME=value") with TERM and COLORTERM set for a colour terminal.
std::vector<std::string> terminal_environment(char* const* environment);

// The folder the shell starts in: `cwd` when it names a folder; otherwise the home folder (`home`,
// else `account_home`) when that is a folder; otherwise none (the backend's own folder).
std::optional<std::string> choose_working_folder(const std::optional<std::string>& cwd, const char* home,
                                                 const std::optional<std::string>& account_home,
                                                 const std::function<bool(const std::string&)>& is_folder);

}  // namespace app_lib::pty
