// The workspace commands end to end through build/ruvo-invoke, with the answers as the page gets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/invoke_session.hpp"
#include "core/base64.hpp"
#include "support_util/temp_tree.hpp"

namespace {

using ruvo_test::InvokeSession;
using ruvo_test::Json;
using test_util::TempTree;

// Sends workspace commands to a runner session and compares each JSON answer as text. A test lays
// out files in a TempTree, starts the session, runs its calls in order and then asks finish for
// the exit code. The order of calls matters, because the root or file opened by one call decides
// what later ones may reach. Where a command changes the disk, the files are read back as well, so
// a right answer alone is not enough.
struct Call {
  const char* what;
  std::string cmd;
  Json args;
  std::string expected;  // the answer line without its id
};

// A runner whose home and Trash lie on the fixture's file system; GLib reads them once per process.
std::vector<std::string> home_env(const TempTree& tree, const std::string& data_home) {
  // HOME has to exist before the runner starts, so it is made here. The data home is only passed
  // on, which lets a caller name a path that cannot be created.
  tree.folder("home");
  return {"HOME=" + tree.path("home"), "XDG_DATA_HOME=" + data_home};
}

void run_calls(InvokeSession& session, const std::vector<Call>& calls) {
  for (const Call& call : calls) {
    Json answer = session.call(call.cmd, call.args);
    // The id is removed so that the expected texts need not follow how the session numbers its
    // calls.
    answer.erase("id");
    // A mismatch does not stop the loop: the remaining calls still run, though their answers may
    // then differ as a consequence.
    EXPECT_EQ(answer.dump(), call.expected) << call.what;
  }
}

TEST(InvokeWorkspace, DeleteMovesToTheTrashAndForgetsTheOpenedFile) {
  TempTree tree;
  std::string ws = tree.folder("ws");
  tree.file("ws/a.md", "a");
  tree.file("ws/docs/inner.md", "inner");
  // The Trash lies in the folder Trash below XDG_DATA_HOME, so this path has to agree with the
  // data home given to the session.
  std::string trash = tree.path("home/.local/share/Trash");
  InvokeSession session(home_env(tree, tree.path("home/.local/share")));
  // The save replaces inner with saved before the folder goes, so the bytes found in the Trash
  // later show that the saved version was moved. The last two calls expect different errors:
  // invalidTarget for the root itself and notFound for a file already gone.
  run_calls(
      session,
      {
          {"root",
           "set_root_dir",
           {{"path", ws}, {"showHidden", false}},
           R"({"ok":{"root":")" + ws + R"(","tree":[{"name":"docs","path":")" + ws +
               R"(/docs","isDir":true,"children":[{"name":"inner.md","path":")" + ws +
               R"(/docs/inner.md","isDir":false,"children":[]}]},{"name":"a.md","path":")" + ws +
               R"(/a.md","isDir":false,"children":[]}]}})"},
          {"save as inside the folder",
           "save_file_as",
           {{"path", ws + "/docs/inner.md"}, {"content", "saved"}},
           R"({"ok":")" + ws + R"(/docs/inner.md"})"},
          {"delete a file", "delete_entry", {{"path", ws + "/a.md"}}, R"({"ok":null})"},
          {"delete the folder holding the opened file", "delete_entry", {{"path", ws + "/docs"}}, R"({"ok":null})"},
          {"the tree is empty", "list_tree", {{"showHidden", false}}, R"({"ok":[]})"},
          {"the root cannot go", "delete_entry", {{"path", ws}}, R"({"err":"invalidTarget"})"},
          {"a missing entry", "delete_entry", {{"path", ws + "/a.md"}}, R"({"err":"notFound"})"},
      });
  EXPECT_EQ(test_util::read_bytes(trash + "/files/a.md"), "a");
  // A deleted folder is moved as a whole, so the file keeps its place below docs.
  EXPECT_EQ(test_util::read_bytes(trash + "/files/docs/inner.md"), "saved");
  // The Trash keeps a .trashinfo record beside the moved files; without it a file manager could
  // not tell where to restore the entry.
  EXPECT_TRUE(std::filesystem::exists(trash + "/info/a.md.trashinfo"));
  EXPECT_EQ(session.finish(), 0);
}

TEST(InvokeWorkspace, AFailedTrashNeverDeletesAndNamesNoPath) {
  TempTree tree;
  std::string ws = tree.folder("ws");
  tree.file("ws/keep.md", "keep");
  tree.file("not-a-folder", "");
  // The Trash would live below a plain file, so it cannot be made.
  InvokeSession session(home_env(tree, tree.path("not-a-folder/share")));
  // The error is a fixed sentence, so the temporary folder's path must not show up in it.
  run_calls(session, {
                         {"root",
                          "set_root_dir",
                          {{"path", ws}, {"showHidden", false}},
                          R"({"ok":{"root":")" + ws + R"(","tree":[{"name":"keep.md","path":")" + ws +
                              R"(/keep.md","isDir":false,"children":[]}]}})"},
                         {"the delete fails",
                          "delete_entry",
                          {{"path", ws + "/keep.md"}},
                          R"({"err":"deleteFailed: The item could not be moved to the Trash"})"},
                     });
  // Falling back to a permanent delete after the failed move would break this check.
  EXPECT_EQ(test_util::read_bytes(ws + "/keep.md"), "keep");
  EXPECT_EQ(session.finish(), 0);
}

TEST(InvokeWorkspace, BinaryAndDocumentAnswersAsThePageGetsThem) {
  TempTree tree;
  // The length is given because the bytes include zeros; without it the string would end after the
  // first 8 of its 11 bytes.
  const std::string image("\x89PNG\r\n\x1A\n\0\0\xFF", 11);
  std::string path = tree.file("view/shot.png", image);
  // The byte FF cannot occur in UTF-8, so the document's answer carries U+FFFD in its place, the
  // three bytes EF BF BD.
  std::string doc = tree.file("view/doc.md", "bad \xFF byte");
  InvokeSession session;
  // The expected text comes from the application's own encoder, so this checks that the bytes
  // arrive unchanged rather than the encoding itself.
  std::string base64 = app_lib::support::base64_encode(std::vector<std::uint8_t>(image.begin(), image.end()));
  // Opening a file admits that file alone: the document is outside until it is opened, and opening
  // it puts the image outside in turn.
  run_calls(session,
            {
                {"open the image", "open_file_binary", {{"path", path}}, R"({"ok":")" + path + R"("})"},
                {"its bytes", "read_file_binary", {{"path", path}}, R"({"bytes":")" + base64 + R"("})"},
                {"a document beside it", "read_file", {{"path", doc}}, R"({"err":"outside"})"},
                {"open the document",
                 "open_file",
                 {{"path", doc}},
                 R"({"ok":{"path":")" + doc + "\",\"content\":\"bad \xEF\xBF\xBD byte\"}}"},
                {"the image is no longer admitted", "read_file_binary", {{"path", path}}, R"({"err":"outside"})"},
                {"close", "close_file", Json::object(), R"({"ok":null})"},
                {"nothing pending", "take_pending_open_paths", Json::object(), R"({"ok":[]})"},
            });
  EXPECT_EQ(session.finish(), 0);
}

}  // namespace
