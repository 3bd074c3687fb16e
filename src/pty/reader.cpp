#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "pty/events.hpp"
#include "pty/manager.hpp"
#include "pty/registry.hpp"
#include "pty/terminal.hpp"
#include "pty/utf8_carry.hpp"

namespace app_lib::pty {
namespace {

// A message that cannot be serialized or delivered is dropped; the reader goes on.
void send_quietly(const Channel& channel, const Json& message) {
  try {
    channel.send(message);
  } catch (...) {  // NOLINT(bugprone-empty-catch): undeliverable messages are dropped by design
  }
}

enum class ReadOutcome { Data, Again, Ended };

struct ReadResult {
  ReadOutcome outcome;
  std::size_t size;
};

ReadResult read_once(int fd, std::vector<char>& buffer) {
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  if (n > 0) return {ReadOutcome::Data, static_cast<std::size_t>(n)};
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return {ReadOutcome::Again, 0};
  return {ReadOutcome::Ended, 0};  // end of output, or EIO once the shell side is closed
}

}  // namespace

// The thread holds its own reference to the registry for as long as it runs.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void run_reader(std::shared_ptr<Registry> registry, std::uint32_t id, pid_t pid, support::UniqueFd reader,
                Channel channel) {
  shell_integration::ShellIntegration parser;
  Utf8Carry text;
  std::vector<char> buffer(PTY_READ_CHUNK);

  const auto forward = [&](std::size_t size) {
    const std::string_view bytes(buffer.data(), size);
    for (const auto& event : parser.feed(bytes)) send_quietly(channel, shell_message(event));
    send_quietly(channel, data_message(text.decode(bytes)));
  };

  for (bool stopping = false; !stopping;) {
    // Output the page has not taken yet stays in the terminal, and the shell waits for it.
    channel.wait_for_room();
    std::array<pollfd, 2> wanted{pollfd{reader.get(), POLLIN, 0}, pollfd{registry->stop.get(), POLLIN, 0}};
    if (poll(wanted.data(), wanted.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    stopping = (wanted[1].revents & POLLIN) != 0;
    if (wanted[0].revents == 0) continue;
    const ReadResult read = read_once(reader.get(), buffer);
    if (read.outcome == ReadOutcome::Ended) break;
    if (read.outcome == ReadOutcome::Data) forward(read.size);
  }
  if (std::string rest = text.finish(); !rest.empty()) send_quietly(channel, data_message(std::move(rest)));
  reader.reset();

  send_quietly(channel, exit_message(wait_for_exit(pid)));
  {
    const std::lock_guard lock(registry->mutex);
    registry->sessions.erase(id);
    registry->running.erase(id);
  }
  registry->shell_ended.notify_all();
  reap(pid);
}

}  // namespace app_lib::pty
