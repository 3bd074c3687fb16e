// `make install-files` into a staging folder: the executable, a desktop entry the desktop accepts and
// the icon it names.
#include <gio/gdesktopappinfo.h>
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
  EXPECT_NE(text.find("\nExec=\"/opt/ruvo/bin/ruvo\" %U\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nStartupWMClass=local.ruvo.app\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=local.ruvo.app\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("MimeType="), std::string::npos) << text;
  const std::string validate = "desktop-file-validate '" + entry + "'";
  EXPECT_EQ(std::system(validate.c_str()), 0);
}

// Installed for real under prefixes that hold characters the Exec rules reserve, the entry is one the
// desktop loads (GLib refuses an entry whose executable it cannot find) and names the executable
// installed; an existing icon-theme cache is refreshed, and none is made where there was none.
TEST(Install, TheDesktopLoadsTheEntryWhateverThePrefixHolds) {
  const char* const prefixes[] = {"plain", "my apps", "R&D", "a|b"};
  for (const char* name : prefixes) {
    TempFolder folder;
    const std::string prefix = folder.path() + "/" + name;
    const std::string command = std::string("make --no-print-directory -C '") + RUVO_TEST_SOURCE_DIR +
                                "' install-files BUILD_DIR='" + RUVO_TEST_BUILD_DIR +
                                "' PREFIX=\"$RUVO_PREFIX\" >/dev/null";
    ::setenv("RUVO_PREFIX", prefix.c_str(), 1);
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
    ::unsetenv("RUVO_PREFIX");

    const std::string entry = prefix + "/share/applications/local.ruvo.app.desktop";
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    ASSERT_NE(info, nullptr) << name << ": " << read_file(entry);
    // What a launch runs: the command line split as the desktop splits it.
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(info)), nullptr, &argv, nullptr)) << name;
    EXPECT_EQ(std::string(argv[0]), prefix + "/bin/ruvo") << name;
    EXPECT_EQ(std::string(argv[1] ? argv[1] : ""), "%U") << name;
    g_strfreev(argv);
    g_object_unref(info);
    EXPECT_FALSE(std::filesystem::exists(prefix + "/share/icons/hicolor/icon-theme.cache")) << name;
  }
}

TEST(Install, RefreshesAnIconCacheThatExists) {
  TempFolder folder;
  const std::string cache = folder.path() + "/share/icons/hicolor/icon-theme.cache";
  std::filesystem::create_directories(folder.path() + "/share/icons/hicolor");
  folder.write("share/icons/hicolor/icon-theme.cache", "");
  const std::string command = std::string("make --no-print-directory -C '") + RUVO_TEST_SOURCE_DIR +
                              "' install-files BUILD_DIR='" + RUVO_TEST_BUILD_DIR + "' PREFIX='" + folder.path() +
                              "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_GT(std::filesystem::file_size(cache), 0u);
}

TEST(Install, RefusesARelativePrefix) {
  const std::string command = std::string("make --no-print-directory -C '") + RUVO_TEST_SOURCE_DIR +
                              "' install-files BUILD_DIR='" + RUVO_TEST_BUILD_DIR + "' PREFIX=relative 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace app_lib::shell::testing
