/*
 * Works out what a new terminal session starts with. The functions keep no state and take the
 * environment, home folders and folder test as arguments, so the caller decides where those come
 * from.
 */
#include "pty/launch.hpp"

#include <string_view>

#include "core/utf8.hpp"

namespace app_lib::pty {
namespace {

constexpr std::string_view kTerm = "TERM=xterm-256color";
constexpr std::string_view kColorTerm = "COLORTERM=truecolor";

bool names_variable(std::string_view entry, std::string_view assignment) {
  // The name keeps its "=", so "TERM=" matches TERM=dumb but not TERMINFO=/x.
  const std::string_view name = assignment.substr(0, assignment.find('=') + 1);
  return entry.starts_with(name);
}

}  // namespace

TerminalSize clamp_size(std::uint16_t rows, std::uint16_t cols) {
  // Each side is raised separately: 0 rows and 80 columns become 1 and 80.
  return TerminalSize{rows == 0 ? std::uint16_t{1} : rows, cols == 0 ? std::uint16_t{1} : cols};
}

std::string choose_shell(const std::optional<std::string>& argument, const char* shell_variable) {
  if (argument && !argument->empty()) return *argument;
  if (shell_variable != nullptr && support::is_valid_utf8(shell_variable)) return shell_variable;
  return DEFAULT_SHELL;
}

std::vector<std::string> terminal_environment(char* const* environment) {
  std::vector<std::string> entries;
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // Inherited values are dropped so that the two entries appended after the loop are the only
    // ones for their names.
    if (names_variable(text, kTerm) || names_variable(text, kColorTerm)) continue;
    entries.emplace_back(text);
  }
  entries.emplace_back(kTerm);
  entries.emplace_back(kColorTerm);
  return entries;
}

std::optional<std::string> choose_working_folder(const std::optional<std::string>& cwd, const char* home,
                                                 const std::optional<std::string>& account_home,
                                                 const std::function<bool(const std::string&)>& is_folder) {
  if (cwd && !cwd->empty() && is_folder(*cwd)) return *cwd;
  // `account_home` counts only when `home` is null. A `home` that is set but is no folder leads to
  // none, not to the account's folder.
  std::optional<std::string> fallback = home != nullptr ? std::optional<std::string>(home) : account_home;
  if (fallback && !fallback->empty() && is_folder(*fallback)) return fallback;
  return std::nullopt;
}

}  // namespace app_lib::pty
