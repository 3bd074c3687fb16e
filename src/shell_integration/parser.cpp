/*
 * Finds shell marks in terminal output that arrives in arbitrary pieces and turns the recognised
 * ones into events. feed() joins the carried-over bytes with the new chunk, cuts out each
 * terminated payload and gives it to interpret_payload(), which chooses the interpreter by the
 * code before the first ";". A payload that means nothing here is stepped over without an event.
 * An unfinished tail stays in pending_, so the result depends on the reads coming in order.
 */
#include "shell_integration/parser.hpp"

#include <charconv>
#include <limits>

#include "core/utf8.hpp"

namespace app_lib::shell_integration {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
constexpr std::string_view kOscStart = "\x1b]";
constexpr std::string_view kFileScheme = "file://";

struct Terminator {
  std::size_t at;      // index of the BEL, or of the ESC of ESC "\"
  std::size_t length;  // 1 or 2
};

// The first terminator at or after `from`: a BEL, or an ESC directly followed by "\".
std::optional<Terminator> find_terminator(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == kBel) return Terminator{i, 1};
    // An ESC that is the last byte does not count yet; the sequence stays unfinished until the
    // next read shows what follows.
    if (bytes[i] == kEsc && i + 1 < bytes.size() && bytes[i + 1] == '\\') return Terminator{i, 2};
  }
  return std::nullopt;
}

// `rest` must not be empty, which interpret_payload() checks first. Only its first character
// selects the mark, so parameters after it, as in "A;k=1", do not matter.
std::optional<ShellEvent> interpret_133(std::string_view rest) {
  switch (rest.front()) {
    case 'A':
      return PromptStart{};
    case 'B':
      return CommandLineStart{};
    case 'C':
      return CommandStart{};
    case 'D':
      return CommandEnd{parse_exit_code(rest)};
    default:
      return std::nullopt;
  }
}

std::optional<ShellEvent> interpret_7(std::string_view rest) {
  // Without the scheme the whole text is taken as the path.
  if (!rest.starts_with(kFileScheme)) return CurrentDir{std::string(rest)};
  const std::string_view after = rest.substr(kFileScheme.size());
  const std::size_t slash = after.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return CurrentDir{std::string(after.substr(slash))};
}

}  // namespace

bool operator==(const PromptStart&, const PromptStart&) { return true; }
bool operator==(const CommandLineStart&, const CommandLineStart&) { return true; }
bool operator==(const CommandStart&, const CommandStart&) { return true; }
bool operator==(const CommandEnd& a, const CommandEnd& b) { return a.exit_code == b.exit_code; }
bool operator==(const CurrentDir& a, const CurrentDir& b) { return a.path == b.path; }

// "D;1;x" gives 1 and "D;-1" gives -1; "D", "D;" and "D;1x" give none.
std::optional<std::int32_t> parse_exit_code(std::string_view rest) {
  const std::size_t first = rest.find(';');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view field = rest.substr(first + 1);
  field = field.substr(0, field.find(';'));
  bool negative = false;
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  if (field.empty()) return std::nullopt;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Parse the magnitude wide enough for -2147483648, then check the range.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), magnitude);
  // Digits alone can still exceed 64 bits, which from_chars reports as an error.
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (negative) {
    // The negative side reaches one further than the positive. The sign is applied in 64 bits
    // because 2147483648 does not fit an int32 before it is negated.
    if (magnitude > kMax + 1) return std::nullopt;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int32_t>(magnitude);
}

std::optional<ShellEvent> interpret_payload(std::string_view payload) {
  // Checked over the whole payload, so a path in a CurrentDir event is valid UTF-8.
  if (!support::is_valid_utf8(payload)) return std::nullopt;
  const std::size_t semicolon = payload.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  const std::string_view code = payload.substr(0, semicolon);
  const std::string_view rest = payload.substr(semicolon + 1);
  if (rest.empty()) return std::nullopt;
  if (code == "133") return interpret_133(rest);
  if (code == "7") return interpret_7(rest);
  return std::nullopt;
}

ShellIntegration::ShellIntegration() { pending_.reserve(256); }

std::vector<ShellEvent> ShellIntegration::feed(std::string_view chunk) {
  std::vector<ShellEvent> events;
  pending_.append(chunk);
  std::string_view rest = pending_;
  // Fewer than two bytes cannot hold ESC "]"; a lone ESC is dealt with after the loop.
  while (rest.size() >= 2) {
    const std::size_t start = rest.find(kOscStart);
    if (start == std::string_view::npos) break;
    const auto terminator = find_terminator(rest, start + kOscStart.size());
    if (!terminator) {
      // `rest` is a view into pending_, so the tail is copied out before pending_ is overwritten.
      // It begins at its ESC, so the next call finds the same start again and searches the longer
      // text for the terminator.
      const std::string_view unfinished = rest.substr(start);
      std::string kept = unfinished.size() > MAX_PENDING_ESCAPE ? std::string() : std::string(unfinished);
      pending_ = std::move(kept);
      return events;
    }
    const std::size_t payload_start = start + kOscStart.size();
    if (auto event = interpret_payload(rest.substr(payload_start, terminator->at - payload_start))) {
      events.push_back(std::move(*event));
    }
    // Only the view moves on; pending_ stays untouched during the loop, which keeps the view
    // valid.
    rest.remove_prefix(terminator->at + terminator->length);
  }
  // A final ESC may be the first half of ESC "]". If one read ends in ESC and the next is
  // "]7;/tmp" with a BEL, the second call reports the folder "/tmp". All other bytes are finished
  // with and dropped.
  const bool trailing_escape = !rest.empty() && rest.back() == kEsc;
  pending_.assign(trailing_escape ? 1 : 0, kEsc);
  return events;
}

}  // namespace app_lib::shell_integration
