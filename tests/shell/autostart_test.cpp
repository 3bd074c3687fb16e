/*
 * Checks the launch-at-login entry in two layers: first the pure text rules for quoting a path,
 * writing an entry and reading whether it is switched on, then AutostartFile, which applies them
 * to a real file. The file tests work inside a TempFolder and follow the entry through its life:
 * absent, enabled, validated by desktop-file-validate, launched through GLib, disabled. A launched
 * program proves that it ran by creating a marker file, which the test waits for.
 */
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "shell/autostart_entry.hpp"
#include "shell/autostart_file.hpp"
#include "temp_folder.hpp"

namespace app_lib::shell {
namespace {

using testing::TempFolder;

// Two escapings lie on top of each other. Quoting an Exec argument puts a backslash before a
// double quote, dollar, backtick or backslash, and the string rule of desktop files then doubles
// each backslash. So a"b becomes a\"b and then a\\"b, and a single backslash ends up as four. A
// percent sign is doubled because it would otherwise start a field code.
TEST(AutostartEntry, ExecArgumentQuoting) {
  const struct {
    const char* name;
    const char* path;
    const char* exec;
  } cases[] = {
      {"plain path", "/usr/bin/ruvo", R"("/usr/bin/ruvo")"},
      {"spaces stay inside the quotes", "/opt/My Apps/ruvo", R"("/opt/My Apps/ruvo")"},
      {"single quotes need nothing", "/opt/it's/ruvo", R"("/opt/it's/ruvo")"},
      {"double quote escaped, then its backslash", R"(/opt/a"b/ruvo)", R"("/opt/a\\"b/ruvo")"},
      {"dollar and backtick escaped", "/opt/$x`y`/ruvo", R"("/opt/\\$x\\`y\\`/ruvo")"},
      {"backslash escaped twice over", R"(/opt/a\b/ruvo)", R"("/opt/a\\\\b/ruvo")"},
      {"percent doubled", "/opt/100%/ruvo", R"("/opt/100%%/ruvo")"},
      {"non-ASCII kept", "/opt/日本/ruvo", R"("/opt/日本/ruvo")"},
  };
  for (const auto& c : cases) {
    const auto exec = desktop_exec_argument(c.path);
    ASSERT_TRUE(exec.ok()) << c.name;
    EXPECT_EQ(exec.value(), c.exec) << c.name;
  }
  // Control characters and bytes that are not UTF-8 are refused, not escaped; a raw newline would
  // end the Exec line in the middle of the path.
  EXPECT_FALSE(desktop_exec_argument("/opt/a\nb/ruvo").ok());
  EXPECT_FALSE(desktop_exec_argument("/opt/a\tb/ruvo").ok());
  EXPECT_FALSE(desktop_exec_argument("/opt/\xff/ruvo").ok());
}

TEST(AutostartEntry, EntryText) {
  const auto text = autostart_entry_text("/opt/My Apps/ruvo");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "[Desktop Entry]\nType=Application\nName=Ruvo\nExec=\"/opt/My Apps/ruvo\"\n");
}

// Either Hidden=true or X-GNOME-Autostart-enabled=false switches an entry off, but only as an
// exact key inside [Desktop Entry]. The same Hidden=true under [Desktop Action x] or behind a #
// leaves it on. A text without the entry group counts as off, since there is nothing to start.
TEST(AutostartEntry, SwitchedOnOrOff) {
  const struct {
    const char* name;
    const char* text;
    bool enabled;
  } cases[] = {
      {"the written entry", "[Desktop Entry]\nType=Application\nName=Ruvo\nExec=\"/r\"\n", true},
      {"hidden", "[Desktop Entry]\nExec=/r\nHidden=true\n", false},
      {"hidden with spaces round the equals sign", "[Desktop Entry]\nHidden = true\n", false},
      {"hidden false", "[Desktop Entry]\nHidden=false\n", true},
      {"switched off by the session tool", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"switched on by the session tool", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
      {"carriage returns", "[Desktop Entry]\r\nHidden=true\r\n", false},
      {"a comment switches nothing", "[Desktop Entry]\n# Hidden=true\n", true},
      {"another group's key", "[Desktop Entry]\nExec=/r\n[Desktop Action x]\nHidden=true\n", true},
      {"a localised key is another key", "[Desktop Entry]\nHidden[de]=true\n", true},
      {"keys are case-sensitive", "[Desktop Entry]\nhidden=true\n", true},
      {"no entry group", "Exec=/r\n", false},
      {"empty file", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(autostart_entry_enabled(c.text), c.enabled) << c.name;
}

// desktop-file-validate's verdict: empty when the file is clean.
std::string validate(const std::string& file) {
  // The single quotes keep the path one shell word, so the path itself must not hold a single
  // quote. popen reads standard output only, hence the redirection of the error messages.
  std::string command = "desktop-file-validate '" + file + "' 2>&1";
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // A validator that fails without printing a word, or is not installed, must not look like an
    // empty verdict.
    if (::pclose(pipe) != 0) output += "(failed)";
  }
  return output;
}

bool wait_for(const std::string& file) {
  // The launch returns before the program has done its work, so the file is polled for: 200 tries
  // of 25 ms, about five seconds at most.
  for (int i = 0; i < 200; ++i) {
    if (std::filesystem::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// A program the entry starts: it leaves a marker file beside the test's folder.
std::string make_program(const TempFolder& folder, const std::string& relative, const std::string& marker) {
  const std::filesystem::path program = folder.path() + "/" + relative;
  std::filesystem::create_directories(program.parent_path());
  folder.write(relative, "#!/bin/sh\ntouch '" + marker + "'\n");
  ::chmod(program.c_str(), 0755);
  return program.string();
}

TEST(AutostartFile, WrittenEntryIsValidAndStartsTheProgram) {
  // GLib looks for the program under the Exec value before it expands "%%", so an entry whose path
  // holds "%" is only validated; a session that follows the Desktop Entry rules starts it too.
  const struct {
    const char* relative;
    bool launch;
  } programs[] = {
      {"bin/ruvo", true},
      {"My Apps/Ruvo Editor/ruvo", true},
      {R"(odd "quoted" 'names'/ruvo)", true},
      {R"(shell $HOME `x` \ back/ruvo)", true},
      {"100%/ruvo", false},
  };
  for (const auto& [relative, launch] : programs) {
    TempFolder folder;
    const std::string marker = folder.file("started");
    const std::string program = make_program(folder, relative, marker);
    // The folder config/autostart does not exist yet, so enable() has to create it as well as the
    // file.
    const AutostartFile entry(folder.file("config/autostart"), program);
    ASSERT_EQ(entry.path(), folder.file("config/autostart/local.ruvo.app.desktop"));
    // A missing entry reads as switched off, not as an error.
    ASSERT_FALSE(entry.is_enabled().value()) << relative;

    ASSERT_TRUE(entry.enable().ok()) << relative;
    EXPECT_TRUE(entry.is_enabled().value()) << relative;
    EXPECT_EQ(validate(entry.path()), "") << relative;

    if (launch) {
      // Started the way a session starts autostart entries.
      GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.path().c_str());
      ASSERT_NE(info, nullptr) << relative;
      GError* error = nullptr;
      // Success here means only that the process was started; whether the quoted path reached the
      // right program shows in the marker.
      EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error)) << relative;
      if (error != nullptr) g_error_free(error);
      g_object_unref(info);
      EXPECT_TRUE(wait_for(marker)) << relative;
    }

    ASSERT_TRUE(entry.disable().ok()) << relative;
    EXPECT_FALSE(std::filesystem::exists(entry.path())) << relative;
    EXPECT_FALSE(entry.is_enabled().value()) << relative;
    EXPECT_TRUE(entry.disable().ok()) << "a missing entry is success";
  }
}

TEST(AutostartFile, EnableSwitchesAHiddenEntryOnAgain) {
  TempFolder folder;
  const AutostartFile entry(folder.path(), "/usr/bin/ruvo");
  folder.write("local.ruvo.app.desktop", "[Desktop Entry]\nType=Application\nName=Ruvo\nExec=/old/ruvo --x\nHidden=true\n");
  EXPECT_FALSE(entry.is_enabled().value());
  ASSERT_TRUE(entry.enable().ok());
  EXPECT_TRUE(entry.is_enabled().value());
  // The old entry is replaced whole, not edited: its Exec line with the extra argument and its
  // Hidden key are both gone.
  EXPECT_EQ(folder.read("local.ruvo.app.desktop"), autostart_entry_text("/usr/bin/ruvo").value());
}

TEST(AutostartFile, FailuresAreClearTexts) {
  TempFolder folder;
  // A plain file where the folder should be makes each operation fail. That differs from a missing
  // entry: reading the state gives an error instead of "off", and disable() fails instead of
  // succeeding. The texts are compared by their beginning, as the rest depends on the cause.
  folder.write("not-a-folder", "");
  const AutostartFile blocked(folder.file("not-a-folder"), "/usr/bin/ruvo");
  const auto enabled = blocked.enable();
  ASSERT_FALSE(enabled.ok());
  EXPECT_EQ(enabled.error().rfind("could not write the launch-at-login entry: ", 0), 0u) << enabled.error();
  EXPECT_NE(blocked.is_enabled().ok(), true);
  const auto disabled = blocked.disable();
  EXPECT_FALSE(disabled.ok());
  EXPECT_EQ(disabled.error().rfind("could not remove the launch-at-login entry: ", 0), 0u) << disabled.error();

  // A path that cannot be written as an entry is refused before a file appears in the folder.
  const AutostartFile unwritable_path(folder.path(), "/opt/a\nb/ruvo");
  const auto refused = unwritable_path.enable();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "could not write the launch-at-login entry: the path holds a control character");
  EXPECT_FALSE(std::filesystem::exists(unwritable_path.path()));
  EXPECT_EQ(AutostartFile(folder.path(), "").enable().error(),
            "could not write the launch-at-login entry: the executable's absolute path is unknown");
}

}  // namespace
}  // namespace app_lib::shell
