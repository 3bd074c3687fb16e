// The files the shell keeps (the stores, the window state) as they may be found on disk: whatever lies
// in their place, start-up neither crashes nor blocks, and nothing is written over what cannot be read.
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/store.hpp"
#include "shell/window_state.hpp"
#include "temp_folder.hpp"

namespace app_lib::shell {
namespace {

using testing::TempFolder;

std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Makes the files of the folder unreadable for this thread for as long as it lives: as root, whom
// permissions do not stop, by taking an unprivileged file-system identity, which drops the
// capabilities that override them.
class UnreadableFiles {
 public:
  explicit UnreadableFiles(bool active) : active_(active) {
    if (active_ && ::geteuid() == 0) ::setfsuid(65534);
  }
  UnreadableFiles(const UnreadableFiles&) = delete;
  UnreadableFiles& operator=(const UnreadableFiles&) = delete;
  ~UnreadableFiles() {
    if (active_ && ::geteuid() == 0) ::setfsuid(0);
  }

 private:
  bool active_;
};

enum class Kind { Regular, Link, Fifo, Folder };

Kind kind_of(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return Kind::Regular;
  if (S_ISLNK(status.st_mode)) return Kind::Link;
  if (S_ISFIFO(status.st_mode)) return Kind::Fifo;
  if (S_ISDIR(status.st_mode)) return Kind::Folder;
  return Kind::Regular;
}

struct StoredCase {
  const char* name;
  // Puts something at `file` (in `folder`) in place of the stored file.
  std::function<void(const TempFolder& folder, const std::string& file)> place;
  bool unreadable;     // opening answers an error (the store) or finds nothing (the window state)
  Kind kind_after;     // what is at the file's place after a write
  bool written_there;  // the write reached the file (through the link, for a link)
  bool old_text_kept;  // the file still holds what it held
};

const std::string kOldSettings = R"({"k":"old"})";
const std::string kOldWindows = R"({"main":{"width":500,"height":400}})";

std::vector<StoredCase> stored_cases(const std::string& old_text) {
  return {
      {"a value nested 100,000 deep",
       [](const TempFolder&, const std::string& file) {
         std::ofstream(file) << R"({"main": )" << nested_arrays(100000) << "}";
       },
       false, Kind::Regular, true, false},
      {"a FIFO", [](const TempFolder&, const std::string& file) { ::mkfifo(file.c_str(), 0644); }, true, Kind::Fifo,
       false, false},
      {"a folder", [](const TempFolder&, const std::string& file) { std::filesystem::create_directory(file); }, true,
       Kind::Folder, false, false},
      {"a file that cannot be read",
       [old_text](const TempFolder&, const std::string& file) {
         std::ofstream(file) << old_text;
         ::chmod(file.c_str(), 0);
       },
       true, Kind::Regular, false, true},
      {"a symbolic link to a file elsewhere",
       [old_text](const TempFolder& folder, const std::string& file) {
         std::filesystem::create_directory(folder.file("elsewhere"));
         std::ofstream(folder.file("elsewhere/kept.json")) << old_text;
         std::filesystem::create_symlink("../elsewhere/kept.json", file);
       },
       false, Kind::Link, true, false},
  };
}

// Where the written text is to be found: the file, or the file its link names.
std::string written_file(const TempFolder& folder, const StoredCase& c, const std::string& file) {
  return c.kind_after == Kind::Link ? folder.file("elsewhere/kept.json") : file;
}

std::string text_of(const std::string& file) {
  ::chmod(file.c_str(), 0644);
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StoredFiles, SettingsStoreWhateverLiesInItsPlace) {
  for (const StoredCase& c : stored_cases(kOldSettings)) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("data"));
    const std::string file = folder.file("data/settings.json");
    c.place(folder, file);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(folder.file("data").c_str(), 0777);  // the folder stays writable to whom the file is not readable
    ResourceTable resources;
    StoreSet stores(folder.file("data"), resources);
    {
      const UnreadableFiles unreadable(c.unreadable);
      auto rid = stores.load("settings.json");
      ASSERT_EQ(rid.ok(), !c.unreadable) << c.name;
      if (rid.ok()) {
        Store* store = stores.find(rid.value());
        EXPECT_EQ(store->values.contains("k"), c.kind_after == Kind::Link) << c.name;
        store->values["k"] = "new";
        store->dirty = true;
      } else {
        EXPECT_FALSE(rid.error().empty()) << c.name;
      }
      EXPECT_TRUE(stores.flush_all().ok()) << c.name;
    }
    EXPECT_EQ(kind_of(file), c.kind_after) << c.name;
    if (c.written_there) {
      EXPECT_EQ(text_of(written_file(folder, c, file)), "{\n  \"k\": \"new\"\n}") << c.name;
    }
    if (c.old_text_kept) {
      EXPECT_EQ(text_of(file), kOldSettings) << c.name << ": never written";
    }
  }
}

TEST(StoredFiles, WindowStateWhateverLiesInItsPlace) {
  for (const StoredCase& c : stored_cases(kOldWindows)) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("config"));
    const std::string file = folder.file("config/.window-state.json");
    c.place(folder, file);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(folder.file("config").c_str(), 0777);
    WindowState state;
    state.width = 900;
    state.height = 700;
    {
      const UnreadableFiles unreadable(c.unreadable);
      const auto saved = read_window_state(file, "main", kMainWindowStateFlags);
      EXPECT_EQ(saved.has_value(), c.kind_after == Kind::Link) << c.name;
      EXPECT_EQ(write_window_state(file, "main", state).ok(), c.written_there) << c.name;
    }
    EXPECT_EQ(kind_of(file), c.kind_after) << c.name;
    if (c.written_there) {
      const auto back = read_window_state(written_file(folder, c, file), "main", kMainWindowStateFlags);
      ASSERT_TRUE(back.has_value()) << c.name;
      EXPECT_EQ(back->width, 900) << c.name;
    }
    if (c.old_text_kept) {
      EXPECT_EQ(text_of(file), kOldWindows) << c.name << ": never written";
    }
  }
}

}  // namespace
}  // namespace app_lib::shell
