// Shell-integration marks in a terminal's raw output: OSC 133 (prompt, command line, command, command
// end) and OSC 7 (current folder). The parser only observes; the output itself is never changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app_lib::shell_integration {

// An unfinished sequence longer than this, from its ESC "]" on, is dropped instead of carried over.
inline constexpr std::size_t MAX_PENDING_ESCAPE = 4096;

struct PromptStart {};
struct CommandLineStart {};
struct CommandStart {};
struct CommandEnd {
  std::optional<std::int32_t> exit_code;
};
struct CurrentDir {
  std::string path;
};

using ShellEvent = std::variant<PromptStart, CommandLineStart, CommandStart, CommandEnd, CurrentDir>;

bool operator==(const PromptStart&, const PromptStart&);
bool operator==(const CommandLineStart&, const CommandLineStart&);
bool operator==(const CommandStart&, const CommandStart&);
bool operator==(const CommandEnd&, const CommandEnd&);
bool operator==(const CurrentDir&, const CurrentDir&);

// The event of one OSC payload (the bytes between ESC "]" and the terminator), if it is one.
std::optional<ShellEvent> interpret_payload(std::string_view payload);

// The exit code of an OSC 133 "D" rest: its second ";"-field as a signed 32-bit decimal, else none.
std::optional<std::int32_t> parse_exit_code(std::string_view rest);

// One parser per terminal session, fed every read in order.
class ShellIntegration {
 public:
  ShellIntegration();

  // The events whose sequences end in these bytes, in output order. Sequences may span reads.
  std::vector<ShellEvent> feed(std::string_view chunk);

  // The bytes carried over to the next read: nothing, one unfinished sequence, or a lone ESC.
  const std::string& pending() const { return pending_; }

 private:
  std::string pending_;
};

}  // namespace app_lib::shell_integration
