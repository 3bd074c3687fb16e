/*
 * Checks what is needed to start the application again. relaunch_arguments() picks the arguments
 * to pass on, and a table of plain data covers it. check_relaunch_target() and
 * running_executable_path() answer from the file system, so they are tried on real files and on
 * the test program itself.
 */
#include "shell/relaunch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_folder.hpp"

namespace app_lib::shell {
namespace {

using testing::TempFolder;

// Options stay in order behind the program name, while paths, URLs, a lone dash and what follows
// `--` are dropped: {"ruvo", "-"} gives {"ruvo"}.
TEST(Relaunch, KeepsTheLaunchOptionsButNotItsPaths) {
  const struct {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> kept;
  } cases[] = {
      {"nothing else", {"/opt/ruvo/ruvo"}, {"/opt/ruvo/ruvo"}},
      {"options", {"ruvo", "--automation", "--gapplication-service"}, {"ruvo", "--automation", "--gapplication-service"}},
      {"paths and URLs", {"ruvo", "/home/a/notes.md", "--automation", "file:///tmp/x.md", "rel.md"},
       {"ruvo", "--automation"}},
      {"after the end of options", {"ruvo", "--automation", "--", "--looks-like-an-option.md"}, {"ruvo", "--automation"}},
      {"a lone dash", {"ruvo", "-"}, {"ruvo"}},
  };
  for (const auto& c : cases) EXPECT_EQ(relaunch_arguments(c.argv), c.kept) << c.name;
}

TEST(Relaunch, TargetMustBeAnExecutableFile) {
  TempFolder folder;
  folder.write("ruvo", "#!/bin/sh\n");
  ::chmod(folder.file("ruvo").c_str(), 0755);
  // This file exists but has no execute bit, so a refusal can only come from its mode.
  folder.write("plain", "text");
  ::chmod(folder.file("plain").c_str(), 0644);
  EXPECT_TRUE(check_relaunch_target(folder.file("ruvo")).ok());
  EXPECT_EQ(check_relaunch_target(folder.file("gone")).error(),
            "the application cannot be started again: No such file or directory (os error 2)");
  EXPECT_EQ(check_relaunch_target(folder.path()).error(), "the application cannot be started again: it is not a file");
  EXPECT_EQ(check_relaunch_target("").error(), "the application cannot be started again: its path is unknown");
  // Root may execute a file without execute bits only when some bit is set; none is set here.
  EXPECT_FALSE(check_relaunch_target(folder.file("plain")).ok());
}

TEST(Relaunch, RunningExecutableIsAnAbsoluteRealPath) {
  const std::string path = running_executable_path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // /proc/self/exe means a different program to each process that reads it, so the link has to be
  // resolved first.
  EXPECT_EQ(path.find("/proc/"), std::string::npos);
}

}  // namespace
}  // namespace app_lib::shell
