#include "core/temp_file.hpp"

#include <fcntl.h>

#include <cerrno>
#include <random>

namespace app_lib::support {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

TempFile create_temp_beside(const std::string& target, mode_t mode) {
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  static constexpr int kRandomLetters = 12;
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string folder = folder_of(target);
  const std::string prefix = (folder == "/" ? "/" : folder + "/") + ".ruvo-";
  int error = EEXIST;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string path = prefix;
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kAlphabet - 2);
    for (int i = 0; i < kRandomLetters; ++i) path += kAlphabet[letter(random)];
    path += ".saving";
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd) return TempFile{std::move(path), std::move(fd), 0};
    error = errno;
    if (error != EEXIST) break;
  }
  return TempFile{"", UniqueFd(), error};
}

}  // namespace app_lib::support
