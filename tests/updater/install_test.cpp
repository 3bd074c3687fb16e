#include "updater/install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "fixtures.hpp"

namespace app_lib::updater {
namespace {

using testing::Scratch;

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(Install, ReplacesTheExecutableWithAnExecutableFile) {
  Scratch scratch;
  scratch.write("ruvo", "old");
  ::chmod(scratch.file("ruvo").c_str(), 0700);
  ASSERT_TRUE(check_install_folder(scratch.file("ruvo")).ok());
  const auto status = install_executable(scratch.file("ruvo"), "new executable");
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(scratch.read("ruvo"), "new executable");
  struct stat info {};
  ASSERT_EQ(::stat(scratch.file("ruvo").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"ruvo"});
}

TEST(Install, FailedRenameLeavesTheFolderAsItWas) {
  Scratch scratch;
  std::filesystem::create_directories(scratch.file("ruvo/inside"));  // a folder cannot be renamed over
  const auto status = install_executable(scratch.file("ruvo"), "new");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().rfind("the update could not be installed: ", 0), 0u) << status.error();
  EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"ruvo"});
  EXPECT_TRUE(std::filesystem::is_directory(scratch.file("ruvo/inside")));
}

// Run as an unprivileged user when the tests run as root, where permissions do not bind.
TEST(Install, UnwritableFolderIsReportedBeforeAnything) {
  Scratch scratch;
  scratch.write("ruvo", "old");
  const bool root = ::geteuid() == 0;
  if (!root) ::chmod(scratch.path().c_str(), 0555);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const auto status = check_install_folder(scratch.file("ruvo"));
    const bool clear = !status.ok() && status.error() ==
                                           "the application's folder cannot be written, so the update cannot be "
                                           "installed: Permission denied (os error 13)";
    ::_exit(clear ? 0 : 1);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  ::chmod(scratch.path().c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 0);
  EXPECT_EQ(scratch.read("ruvo"), "old");
}

}  // namespace
}  // namespace app_lib::updater
