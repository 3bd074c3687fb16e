#include "core/temp_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <random>

namespace app_lib::support {
namespace {

constexpr std::string_view kPrefix = ".ruvo-";
constexpr std::string_view kSuffix = ".saving";
constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kRandomLetters = 12;

// Removes the entry `name` when it is a regular file that no one holds locked. The lock is taken
// on the file found under the name, and the name is removed only while it still leads there.
void remove_if_unheld(int folder, const char* name) {
  UniqueFd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return;
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) ::unlinkat(folder, name, 0);
}

// The leftovers of saves killed part way, in this folder only. A folder that cannot be listed
// keeps them.
void remove_leftovers(int folder) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::fdopendir(listing));
  if (!dir) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    if (is_temp_name(entry->d_name)) remove_if_unheld(::dirfd(dir.get()), entry->d_name);
  }
}

}  // namespace

bool is_temp_name(std::string_view name) {
  if (name.size() != kPrefix.size() + kRandomLetters + kSuffix.size()) return false;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  for (char c : name.substr(kPrefix.size(), kRandomLetters)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

TempFile create_temp_in(int folder, const std::string& folder_path, mode_t mode) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  remove_leftovers(folder);
  const std::string prefix = (folder_path == "/" ? "/" : folder_path + "/");
  int error = EEXIST;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name(kPrefix);
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kAlphabet - 2);
    for (std::size_t i = 0; i < kRandomLetters; ++i) name += kAlphabet[letter(random)];
    name += kSuffix;
    UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) {
      error = errno;
      if (error != EEXIST) break;
      continue;
    }
    // Another save's clean-up may have taken the new file for a leftover before it was locked:
    // then it holds the lock or has removed the file, and another name is tried. A file system
    // without locks gives the file unlocked.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    struct stat status {};
    if (::fstat(fd.get(), &status) == 0 && status.st_nlink == 0) continue;
    return TempFile{prefix + name, std::move(name), std::move(fd), 0};
  }
  return TempFile{"", "", UniqueFd(), error};
}

TempFile create_temp_beside(const std::string& target, mode_t mode) {
  const std::string folder_path = folder_of(target);
  UniqueFd folder(::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return TempFile{"", "", UniqueFd(), errno};
  return create_temp_in(folder.get(), folder_path, mode);
}

}  // namespace app_lib::support
