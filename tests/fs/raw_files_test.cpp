// The raw file-system commands end to end through the headless runner, on real files.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "common/invoke_session.hpp"
#include "fs/raw_files.hpp"
#include "support_util/system_faults.hpp"
#include "support_util/temp_tree.hpp"

namespace {

using ruvo_test::InvokeSession;
using ruvo_test::Json;

// The names of a folder in the order the system lists them.
std::vector<std::string> system_order(const std::string& folder) {
  // The list also holds "." and "..", which do no harm because the caller only compares the places
  // of two names.
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

std::vector<std::string> names_of(const Json& list) {
  std::vector<std::string> names;
  for (const auto& entry : list) names.push_back(entry["name"]);
  return names;
}

// Works on two folders: the root shows which folders are left out, and "files" shows the order and
// how files and links are treated.
TEST(FsListDirTest, SkipsBuildFoldersAndOrdersFoldersFirstKeepingListingOrderForTies) {
  test_util::TempTree tree;
  for (const char* folder : {".git", "dist", "src", "Docs", "target", ".angular", "node_modules", ".hidden"}) {
    tree.folder(folder);
  }
  // "dist" and "target" are plain files here. Their names are skipped only for folders, so both
  // must show up in the listing of "files".
  for (const char* file : {"b.md", "A.md", "a.md", "dist", "target"}) tree.file(std::string("files/") + file);
  tree.file("files/.env");
  tree.folder("files/sub");
  tree.link("files/link-to-sub", tree.path("files/sub"));
  InvokeSession runner;

  // ".hidden" stays, so a leading dot alone does not hide a folder. "Docs" comes before "files",
  // so the order ignores case.
  EXPECT_EQ(names_of(runner.call("fs_list_dir", {{"path", tree.root()}})["ok"]),
            (std::vector<std::string>{".hidden", "Docs", "files", "src"}));

  // "A.md" and "a.md" are equal when case is ignored, so they keep the order in which the system
  // lists them. That order depends on the file system, so the test reads it from the folder and
  // does not fix one.
  const auto order = system_order(tree.path("files"));
  const bool upper_first =
      std::find(order.begin(), order.end(), "A.md") < std::find(order.begin(), order.end(), "a.md");
  // "sub" leads as the only real folder; the names after it are files and the link, sorted
  // together.
  std::vector<std::string> expected = {"sub", ".env"};
  expected.push_back(upper_first ? "A.md" : "a.md");
  expected.push_back(upper_first ? "a.md" : "A.md");
  for (const char* rest : {"b.md", "dist", "link-to-sub", "target"}) expected.push_back(rest);
  const Json listed = runner.call("fs_list_dir", {{"path", tree.path("files")}})["ok"];
  EXPECT_EQ(names_of(listed), expected);
  // Compared as dumped text, which also fixes the order of the members: name, path, isDir.
  EXPECT_EQ(listed[0].dump(), R"({"name":"sub","path":")" + tree.path("files/sub") + R"(","isDir":true})");
  for (const auto& entry : listed) {
    if (entry["name"] == "link-to-sub") {
      // A link to a folder is reported as no folder, which is also why it is sorted among the
      // files.
      EXPECT_EQ(entry["isDir"], false);
    }
  }
}

TEST(FsListDirTest, InvalidNamesAreReplacedAndFailuresNamed) {
  test_util::TempTree tree;
  // The byte FF can never occur in UTF-8, though a Linux file name may hold it. The listing shows
  // U+FFFD in its place, in the name and in the path.
  tree.file("bad\xff.md");
  const auto file = tree.file("plain.md");
  InvokeSession runner;
  // The path is given with a slash at its end; the entry paths below must not get a second one.
  const Json listed = runner.call("fs_list_dir", {{"path", tree.root() + "/"}})["ok"];
  EXPECT_EQ(names_of(listed), (std::vector<std::string>{"bad\xef\xbf\xbd.md", "plain.md"}));
  EXPECT_EQ(listed[0]["path"], tree.root() + "/bad\xef\xbf\xbd.md");
  EXPECT_EQ(runner.call("fs_list_dir", {{"path", file}})["err"], "read_dir failed: Not a directory (os error 20)");
  EXPECT_EQ(runner.call("fs_list_dir", {{"path", tree.path("missing")}})["err"],
            "read_dir failed: No such file or directory (os error 2)");
}

struct ReadCase {
  const char* name;
  // Called once for each case in one shared tree, so the cases use different file names.
  std::function<std::string(const test_util::TempTree&)> make;  // answers the path to read
  std::string ok;                                               // expected text when err is empty
  std::string err;
};

TEST(FsReadFileTest, ReadsTextAndNamesEachFailure) {
  // The limit is 2 * 1024 * 1024 = 2097152 bytes and is itself allowed: a file of that size is
  // read, and one of 2097153 is refused with both numbers in the message.
  const std::string limit(2097152, 'a');
  const std::vector<ReadCase> cases = {
      {"TextFile", [](const auto& t) { return t.file("a.md", "# hi\n"); }, "# hi\n", ""},
      {"InvalidUtf8Replaced",
       [](const auto& t) {
         // The literal is split because "b" after \xff would be read as a further hex digit. FF
         // gives one replacement, and the cut-off sequence E2 82 gives one for both its bytes.
         return t.file("b.md",
                       "a\xff"
                       "b\xe2\x82");
       },
       "a\xef\xbf\xbd"
       "b\xef\xbf\xbd",
       ""},
      {"ExactlyTheLimitIsRead", [&](const auto& t) { return t.file("limit.md", limit); }, limit, ""},
      {"OneByteOverTheLimit", [&](const auto& t) { return t.file("over.md", limit + "a"); }, "",
       "file too large (2097153 bytes, limit 2097152)"},
      {"Folder", [](const auto& t) { return t.folder("dir"); }, "", "read failed: Is a directory (os error 21)"},
      {"Missing", [](const auto& t) { return t.path("missing"); }, "",
       "stat failed: No such file or directory (os error 2)"},
      {"FifoDoesNotBlock",
       [](const auto& t) {
         // Opening a FIFO for reading normally waits for a writer. There is none here, so a
         // command that waited would hang the test.
         mkfifo(t.path("fifo").c_str(), 0600);
         return t.path("fifo");
       },
       "", "read failed: Invalid argument (os error 22)"},
      {"EndlessDeviceRefused", [](const auto&) { return std::string("/dev/zero"); }, "",
       "read failed: Invalid argument (os error 22)"},
      {"LinkFollowed",
       [](const auto& t) {
         t.file("target.md", "through");
         return t.link("link.md", t.path("target.md"));
       },
       "through", ""},
  };
  test_util::TempTree tree;
  InvokeSession runner;
  for (const auto& c : cases) {
    const Json answer = runner.call("fs_read_file", {{"path", c.make(tree)}});
    // An empty err marks a case that must succeed; the ok text is compared only then.
    if (c.err.empty()) {
      EXPECT_EQ(answer["ok"], c.ok) << c.name;
    } else {
      EXPECT_EQ(answer["err"], c.err) << c.name;
    }
  }
}

struct WriteCase {
  const char* name;
  std::function<std::string(const test_util::TempTree&)> make;  // answers the path to write
  std::string err;                                              // empty: the file holds the content
};

TEST(FsWriteFileTest, CreatesOrTruncatesAndNamesEachFailure) {
  // The existing file holds 1000 bytes, far more than the new content, so anything left of the old
  // text would show in the comparison.
  const std::vector<WriteCase> cases = {
      {"NewFile", [](const auto& t) { return t.path("new.md"); }, ""},
      {"ExistingFileTruncated", [](const auto& t) { return t.file("old.md", std::string(1000, 'z')); }, ""},
      {"MissingParent", [](const auto& t) { return t.path("no/such/file.md"); },
       "write failed: No such file or directory (os error 2)"},
      {"Folder", [](const auto& t) { return t.folder("dir"); }, "write failed: Is a directory (os error 21)"},
      {"FifoWithoutReaderDoesNotBlock",
       [](const auto& t) {
         // A FIFO opened for writing without waiting, with no reader at the other end, fails with
         // ENXIO, number 6. A normal open would wait for a reader.
         mkfifo(t.path("fifo").c_str(), 0600);
         return t.path("fifo");
       },
       "write failed: No such device or address (os error 6)"},
  };
  test_util::TempTree tree;
  InvokeSession runner;
  const std::string content = "caf\xc3\xa9\n";
  for (const auto& c : cases) {
    // Kept in a variable because it is needed again for reading back: a second call of make would
    // write the old content over the result.
    const std::string path = c.make(tree);
    const Json answer = runner.call("fs_write_file", {{"path", path}, {"content", content}});
    if (c.err.empty()) {
      // Success carries no value, only null, so the file itself is read to see what was written.
      EXPECT_EQ(answer["ok"], nullptr) << c.name;
      EXPECT_EQ(test_util::read_bytes(path), content) << c.name;
    } else {
      EXPECT_EQ(answer["err"], c.err) << c.name;
    }
  }
}

TEST(FsWriteFileTest, AnErrorReportedOnlyByTheCloseFailsTheWrite) {
  // A quota or a network file system may report a write error only when the file is closed.
  struct Case {
    const char* name;
    int close_error;
    std::string expected;
  };
  const Case cases[] = {
      {"DelayedIoError", EIO, "write failed: Input/output error (os error 5)"},
      {"DelayedQuotaError", EDQUOT, "write failed: Disk quota exceeded (os error 122)"},
  };
  test_util::TempTree tree;
  for (const Case& c : cases) {
    const std::string path = tree.file("late.md", "old");
    // Set once the old file is in place, just before the write under test, and cleared before the
    // result is checked so that it does not reach the next case.
    test_util::fail_close_of(path, c.close_error);
    const app_lib::Status status = app_lib::fs::write_text_file(path, "new");
    test_util::clear_system_faults();
    // Success is turned into the text "ok", so a lost close error shows up as a plain mismatch
    // with the expected message.
    EXPECT_EQ(status.ok() ? "ok" : status.error(), c.expected) << c.name;
  }
}

struct HomeCase {
  const char* name;
  std::vector<std::string> environment;  // "NAME" alone removes the variable
  std::string expected;
};

TEST(FsHomeDirTest, TakesHomeThenUserProfileThenRoot) {
  // A HOME that is set but empty is still taken and gives an empty answer. One that is not valid
  // UTF-8 is passed over as if it were missing, and the root is used when neither variable is
  // there.
  const std::vector<HomeCase> cases = {
      {"Home", {"HOME=/home/me", "USERPROFILE=/profile"}, "/home/me"},
      {"EmptyHome", {"HOME=", "USERPROFILE=/profile"}, ""},
      {"UserProfileWithoutHome", {"HOME", "USERPROFILE=/profile"}, "/profile"},
      {"InvalidHomeSkipped", {"HOME=/bad\xff", "USERPROFILE=/profile"}, "/profile"},
      {"NeitherGivesRoot", {"HOME", "USERPROFILE"}, "/"},
  };
  for (const auto& c : cases) {
    // The environment is handed over when the runner is made, so each case needs a new one.
    InvokeSession runner(c.environment);
    EXPECT_EQ(runner.call("fs_home_dir")["ok"], c.expected) << c.name;
  }
}

}  // namespace
