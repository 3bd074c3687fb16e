// `make install-files` into a staging folder: the executable, a desktop entry the desktop accepts and
// the icon it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_folder.hpp"

namespace app_lib::shell::testing {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Install, PutsAValidDesktopEntryTheExecutableAndTheIconUnderThePrefix) {
  TempFolder stage;
  const std::string command = std::string("make --no-print-directory -C '") + RUVO_TEST_SOURCE_DIR +
                              "' install-files BUILD_DIR='" + RUVO_TEST_BUILD_DIR + "' PREFIX=/opt/ruvo DESTDIR='" +
                              stage.path() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::string root = stage.path() + "/opt/ruvo";
  const std::string entry = root + "/share/applications/local.ruvo.app.desktop";
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/bin/ruvo"));
  EXPECT_EQ(std::filesystem::status(root + "/bin/ruvo").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/share/icons/hicolor/scalable/apps/local.ruvo.app.svg"));

  const std::string text = read_file(entry);
  // The entry names the installed path (without the staging folder) and takes files as URLs.
  EXPECT_NE(text.find("\nExec=/opt/ruvo/bin/ruvo %U\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nStartupWMClass=local.ruvo.app\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=local.ruvo.app\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("MimeType="), std::string::npos) << text;
  const std::string validate = "desktop-file-validate '" + entry + "'";
  EXPECT_EQ(std::system(validate.c_str()), 0);
}

TEST(Install, RefusesARelativePrefix) {
  const std::string command = std::string("make --no-print-directory -C '") + RUVO_TEST_SOURCE_DIR +
                              "' install-files BUILD_DIR='" + RUVO_TEST_BUILD_DIR + "' PREFIX=relative 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace app_lib::shell::testing
