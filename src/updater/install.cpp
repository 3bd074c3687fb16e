/*
 * Replaces the application's executable by writing the new bytes to a temporary file beside it and
 * renaming that over the old one. Until the rename the old executable is untouched, and a failure
 * on the way removes the temporary file.
 */
#include "updater/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/fd_io.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
#include "updater/machine.hpp"

namespace app_lib::updater {
namespace {

// "/opt/a/app" gives "/opt/a", "/app" gives "/" and a bare "app" gives ".".
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Error install_error(int error_number) {
  return Error{"the update could not be installed: " + support::system_error_text(error_number)};
}

}  // namespace

Status check_install_folder(const std::string& executable) {
  // Creating and renaming entries needs both write and search permission on the folder, tested
  // here for the effective user.
  if (::faccessat(AT_FDCWD, folder_of(executable).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return Error{"the application's folder cannot be written, so the update cannot be installed: " +
                 support::system_error_text(errno)};
  }
  return ok_status();
}

Status install_executable(const std::string& executable, std::string_view bytes) {
  // An executable this machine cannot start would leave nothing to start the next time.
  if (auto startable = check_startable(bytes); !startable) return startable;
  const std::string folder = folder_of(executable);
  // The same folder keeps both names on one file system, which rename() requires.
  std::string pattern = folder + "/.ruvo-update-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  support::UniqueFd file(::mkstemp(name.data()));
  if (!file) return install_error(errno);
  // Takes the error number as an argument, so it is read before unlink() can change errno.
  const auto fail = [&](int error_number) {
    ::unlink(name.data());
    return Status(install_error(error_number));
  };
  if (const int error = support::write_all(file.get(), bytes, support::NO_WAIT); error != 0) return fail(error);
  // mkstemp() creates the file readable and writable by its owner only, so it could not be started
  // without this.
  if (::fchmod(file.get(), 0755) != 0) return fail(errno);
  // Flushed before the rename, so that a crash does not leave the executable's name on incomplete
  // contents.
  if (::fsync(file.get()) != 0) return fail(errno);
  if (const int error = file.close_now(); error != 0) return fail(error);
  if (::rename(name.data(), executable.c_str()) != 0) return fail(errno);
  // The new file is in place; a folder that cannot be flushed leaves it there all the same.
  if (support::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) ::fsync(dir.get());
  return ok_status();
}

}  // namespace app_lib::updater
