/*
 * Keeps the launch-at-login state in a single file, with no copy in memory: asking reads and
 * parses the file, switching on replaces it, switching off deletes it. A change made by another
 * program is therefore seen at the next question. Errors carry a prefix naming the action that
 * failed, then the cause.
 */
#include "shell/autostart_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <variant>

#include "core/fd_io.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
#include "shell/atomic_file.hpp"
#include "shell/autostart_entry.hpp"

namespace app_lib::shell {

AutostartFile::AutostartFile(std::string folder, std::string executable)
    : path_(std::move(folder) + "/" + std::string(kAutostartFileName)), executable_(std::move(executable)) {}

namespace {

// Far above any entry a session tool writes.
constexpr std::uint64_t kEntryReadLimit = 1 << 20;

}  // namespace

Result<bool> AutostartFile::is_enabled() const {
  const support::UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return false;
    return Error{"could not read the launch-at-login entry: " + support::system_error_text(errno)};
  }
  // The result is a variant of failure, too large or text. Both failures have to be ruled out
  // before the std::get below, which throws when the variant holds something else.
  auto read = support::read_capped(fd.get(), kEntryReadLimit);
  if (const auto* failed = std::get_if<support::ReadFailed>(&read)) {
    return Error{"could not read the launch-at-login entry: " + support::system_error_text(failed->error_number)};
  }
  if (std::holds_alternative<support::ReadTooLarge>(read)) {
    return Error{"could not read the launch-at-login entry: the file is too large"};
  }
  return autostart_entry_enabled(std::get<std::string>(read));
}

// The new text replaces the old entry as a whole, so an off switch that a session tool had added
// goes with it and is_enabled() answers true afterwards.
Status AutostartFile::enable() const {
  auto text = autostart_entry_text(executable_);
  if (!text) return Error{"could not write the launch-at-login entry: " + text.error()};
  auto written = write_file_atomically(path_, text.value());
  if (!written) return Error{"could not write the launch-at-login entry: " + written.error()};
  return ok_status();
}

Status AutostartFile::disable() const {
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    return Error{"could not remove the launch-at-login entry: " + support::system_error_text(errno)};
  }
  return ok_status();
}

}  // namespace app_lib::shell
