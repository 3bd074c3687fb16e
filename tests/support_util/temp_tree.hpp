// A temporary folder for tests, with helpers to fill it with real files; removed on destruction.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace test_util {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ruvo-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    root_ = std::filesystem::canonical(made).string();
    chmod(root_.c_str(), 0755);  // an unprivileged child must reach it
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // Writes a file (making its parent folders) and answers its full path.
  std::string file(const std::string& relative, const std::string& content = "") const {
    std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
    return full;
  }
  std::string folder(const std::string& relative) const {
    std::string full = path(relative);
    std::filesystem::create_directories(full);
    return full;
  }
  std::string link(const std::string& relative, const std::string& target) const {
    std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::filesystem::create_symlink(target, full);
    return full;
  }

 private:
  std::string root_;
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `body` in a forked child and answers its exit value, or nothing when it did not exit.
inline std::optional<int> run_in_child(const std::function<int()>& body) {
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// Runs `body` as a user that permission bits apply to: in a forked child that drops to the
// "nobody" ids when the tests run as root, in this process otherwise. Answers the body's exit
// value (0 for success), or nothing when the child could not drop its privileges.
inline std::optional<int> run_unprivileged(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  auto outcome = run_in_child([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 125;
    return body();
  });
  if (outcome == 125) return std::nullopt;
  return outcome;
}

}  // namespace test_util
