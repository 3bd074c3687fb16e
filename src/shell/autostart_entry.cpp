/*
 * Builds the text of a desktop entry and decides from such a text whether the entry is on. Writing
 * runs from the path check through quoting to the finished text, and the first failure is returned
 * in place of any text. Reading is one pass over the lines that carries only three flags along.
 */
#include "shell/autostart_entry.hpp"

#include "core/utf8.hpp"

namespace app_lib::shell {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // A trailing carriage return goes too, so "Hidden=true\r" from a file with CRLF line ends still
  // gives the value "true".
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

Result<std::string> desktop_exec_argument(std::string_view argument) {
  if (!support::is_valid_utf8(argument)) return Error{"the path is not valid UTF-8"};
  std::string quoted = "\"";
  for (const char c : argument) {
    // Without the cast, bytes of multi-byte UTF-8 characters would be negative where char is
    // signed and would be taken for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return Error{"the path holds a control character"};
    // Inside double quotes the Exec rules reserve these four, escaped by a backslash.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // As a string value every backslash is escaped once more, and "%" starts a field code unless doubled.
  std::string value;
  // For example, /a$b is "/a\$b" in quoted and "/a\\$b" in value; a single backslash in the path
  // ends up as four.
  for (const char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '%') {
      value += "%%";
    } else {
      value += c;
    }
  }
  return value;
}

Result<std::string> autostart_entry_text(std::string_view executable) {
  // An empty path fails here as well, which is what arrives when the plug-in could not read
  // /proc/self/exe.
  if (!executable.starts_with('/')) return Error{"the executable's absolute path is unknown"};
  auto exec = desktop_exec_argument(executable);
  if (!exec) return std::move(exec).take_error();
  return "[Desktop Entry]\nType=Application\nName=Ruvo\nExec=" + exec.value() + "\n";
}

bool autostart_entry_enabled(std::string_view text) {
  bool in_entry_group = false;
  bool found_group = false;
  bool enabled = true;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // The last line may lack a newline. That case is handled apart because npos + 1 wraps to 0,
    // which would read the same text again without end.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Another group's header clears the flag, so a Hidden key in a later group does not count.
      in_entry_group = line == "[Desktop Entry]";
      found_group = found_group || in_entry_group;
      continue;
    }
    const auto equals = line.find('=');
    if (!in_entry_group || equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    // enabled only goes from true to false, so a later "Hidden=false" does not switch the entry on
    // again.
    if (key == "Hidden" && value == "true") enabled = false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") enabled = false;
  }
  return found_group && enabled;
}

}  // namespace app_lib::shell
