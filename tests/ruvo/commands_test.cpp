/*
 * Runs the ruvo commands on real temporary folders and compares each reply, rendered as text, with
 * the text expected. Most tests build a tree, keep one RuvoState and pass it through a table of
 * steps; a step sees the root and opened file left by those before it, so the order of rows
 * matters. Where a reply cannot show the effect, the test looks at the disk afterwards: bytes,
 * mode bits, file type or inode. Expected paths come from the temporary tree and system error
 * texts from errno values, so they follow the machine's own wording.
 */
#include "ruvo/commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/system_error.hpp"
#include "ruvo/document_io.hpp"
#include "ruvo/open_requests.hpp"
#include "ruvo/search_commands.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::ruvo {
namespace {

using test_util::read_bytes;
using test_util::TempTree;

// Turns the three kinds of reply into one comparable string. The JSON is asked for last, once the
// reply is known to be neither an error nor bytes. Building the string from two iterators keeps
// NUL bytes, which the image in the viewer test contains.
std::string show(const Reply& reply) {
  if (reply.is_error()) return reply.error_text();
  if (reply.is_bytes()) return "bytes " + std::string(reply.raw().begin(), reply.raw().end());
  return "ok " + to_json_text(reply.json());
}

// Gives the part that codes such as resolveFailed and writeFailed carry after their colon.
std::string os_text(int error_number) { return support::system_error_text(error_number); }

// One step of a scenario: a command run against the shared state and what it must answer.
struct Step {
  const char* what;
  // Receives the state as an argument, so a step works on whatever the earlier steps left in it.
  std::function<Reply(RuvoState&)> run;
  std::string expected;
};

// A mismatch does not stop the run. Later steps still execute on the state as it is, so after a
// failure the first reported step is the one to look at; others may merely follow from it.
void run_steps(RuvoState& state, const std::vector<Step>& steps) {
  for (const Step& step : steps) EXPECT_EQ(show(step.run(state)), step.expected) << step.what;
}

// Spells out one tree entry with its keys in the order the reply uses. Files carry an empty
// children list too. Names and paths go in unescaped, so they must hold no quote, backslash or
// control character; children is a ready comma-separated text.
std::string node(const std::string& name, const std::string& path, bool dir, const std::string& children = "") {
  return R"({"name":")" + name + R"(","path":")" + path + R"(","isDir":)" + (dir ? "true" : "false") +
         R"(,"children":[)" + children + "]}";
}

// Shows both fields in one line, with - for an unset one. It calls value() without asking ok(), so
// it is meant for a state in which neither lock is poisoned.
std::string state_of(RuvoState& state) {
  auto root = state.root_dir.copy();
  auto opened = state.opened_file.copy();
  return "root=" + root.value().value_or("-") + " opened=" + opened.value().value_or("-");
}

// Folders come before files, and each group is in name order, with A.md ahead of a.md. Files that
// are neither documents nor viewable binaries, such as data.bin, are left out, but a folder left
// with nothing to show, such as Docs, stays with empty children. The name .md has no extension and
// so is missing even when hidden entries are listed.
TEST(TreeCommands, OrderSkippedHiddenAndLinks) {
  TempTree tree;
  std::string r = tree.root();
  for (const char* name : {"b.md", "A.md", "a.md", "notes.pdf", "image.PNG", "data.bin", ".env.md", ".md"})
    tree.file(name);
  tree.folder("src");
  tree.file("Docs/only.bin");
  tree.folder(".github");
  // These four folder names are skipped at the top and inside src alike, which is why src is
  // expected without children. Asking for hidden entries does not bring .git back.
  for (const char* name : {".git", "node_modules", "dist", "target"}) {
    tree.file(std::string(name) + "/x.md");
    tree.file(std::string("src/") + name + "/y.md");
  }
  // Differs from the skipped dist by case alone and must be listed, so the skip list is compared
  // exactly.
  tree.file("Dist/z.md");
  // Both links point at entries that are listed themselves; the links are left out, whether they
  // lead to a folder or a file.
  tree.link("link-dir", r + "/src");
  tree.link("link.md", r + "/a.md");
  // A pipe with a document extension: the name alone would qualify, but it is no regular file and
  // must not appear.
  mkfifo((r + "/pipe.md").c_str(), 0600);
  const std::string folders = node("Dist", r + "/Dist", true, node("z.md", r + "/Dist/z.md", false)) + "," +
                              node("Docs", r + "/Docs", true) + "," + node("src", r + "/src", true);
  const std::string files = node("A.md", r + "/A.md", false) + "," + node("a.md", r + "/a.md", false) + "," +
                            node("b.md", r + "/b.md", false) + "," + node("image.PNG", r + "/image.PNG", false) + "," +
                            node("notes.pdf", r + "/notes.pdf", false);
  // Hidden entries sort to the front of their own group, folder or file, hence the two separate
  // pieces with a trailing comma.
  const std::string hidden_folder = node(".github", r + "/.github", true) + ",";
  const std::string hidden_file = node(".env.md", r + "/.env.md", false) + ",";
  RuvoState state;
  run_steps(state, {
                       {"list before any root", [](RuvoState& s) { return list_tree(false, s); }, "noWorkspace"},
                       {"set the root, hidden left out", [&](RuvoState& s) { return set_root_dir(r, false, s); },
                        R"(ok {"root":")" + r + R"(","tree":[)" + folders + "," + files + "]}"},
                       {"list with hidden entries", [](RuvoState& s) { return list_tree(true, s); },
                        "ok [" + hidden_folder + folders + "," + hidden_file + files + "]"},
                   });
}

// The flat form walks depth first and puts a folder right before its contents. Names are joined
// with a slash, which no single name can contain, so the text can be split again without escaping.
TEST(TreeCommands, FlatFormListsEntriesInTreeOrderWithTheirFolderSizes) {
  TempTree tree;
  std::string r = tree.root();
  tree.file("top.md");
  tree.file("b/x.md");
  tree.file("a/deep/one.md");
  tree.file("a/deep/two.md");
  tree.file("a/mid.md");
  tree.folder("a/empty");
  tree.file(".hidden/h.md");
  // The folders list holds pairs: a folder's index among the names, then how many direct entries
  // it has. Here a is name 0 with 3 entries (deep, empty, mid.md), deep is 1 with 2, empty is 4
  // with 0 and b is 6 with 1. The last name, top.md, is covered by no pair and so belongs to the
  // root. With .hidden and h.md in front, each index grows by 2, giving 2, 3, 6 and 8 after the
  // new pair 0,1.
  const std::string visible =
      R"("names":"a/deep/one.md/two.md/empty/mid.md/b/x.md/top.md","folders":[0,3,1,2,4,0,6,1])";
  RuvoState state;
  run_steps(
      state,
      {
          {"set the root in the flat form", [&](RuvoState& s) { return set_root_dir(r, false, s, TreeForm::flat); },
           R"(ok {"root":")" + r + R"(",)" + visible + "}"},
          {"list in the flat form", [](RuvoState& s) { return list_tree(false, s, TreeForm::flat); },
           R"(ok {"root":")" + r + R"(",)" + visible + "}"},
          {"hidden entries take their place in the order",
           [](RuvoState& s) { return list_tree(true, s, TreeForm::flat); },
           R"(ok {"root":")" + r +
               R"(","names":".hidden/h.md/a/deep/one.md/two.md/empty/mid.md/b/x.md/top.md","folders":[0,1,2,3,3,2,6,0,8,1]})"},
      });
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(show(list_tree(false, state)).rfind(R"(ok [{"name":"a")", 0), 0u) << "the nested form stays the default";
}

// The parent reference is refused although ws/../ws names the very folder that is later accepted.
// For a link, the reply gives the target as root, and the entries below carry paths under the
// target, not under ws-link.
TEST(TreeCommands, SetRootDirErrorsAndLinkedRoot) {
  TempTree tree;
  std::string root = tree.folder("ws");
  tree.file("ws/a.md");
  std::string file = tree.file("plain.md");
  tree.link("ws-link", root);
  RuvoState state;
  run_steps(state,
            {
                {"relative path", [](RuvoState& s) { return set_root_dir("ws", false, s); }, "absoluteRequired"},
                {"parent ref", [&](RuvoState& s) { return set_root_dir(root + "/../ws", false, s); }, "parentRef"},
                {"missing folder", [&](RuvoState& s) { return set_root_dir(tree.path("gone"), false, s); },
                 "resolveFailed: " + os_text(ENOENT)},
                {"a file", [&](RuvoState& s) { return set_root_dir(file, false, s); }, "notAFolder"},
                {"a link to a folder roots at its target",
                 [&](RuvoState& s) { return set_root_dir(tree.path("ws-link"), false, s); },
                 R"(ok {"root":")" + root + R"(","tree":[)" + node("a.md", root + "/a.md", false) + "]}"},
            });
}

// The new root may be stored only if the whole walk succeeds. Were it stored first, a failure on
// locked would leave the state at second while the page was told of an error.
TEST(TreeCommands, AnUnreadableFolderFailsTheWalkAndKeepsThePreviousRoot) {
  TempTree tree;
  std::string first = tree.folder("first");
  std::string second = tree.folder("second");
  tree.file("second/locked/x.md");
  // Comes after x.md is created, since a folder without permissions would not accept it.
  chmod(tree.path("second/locked").c_str(), 0);
  // A superuser may read a folder whatever its mode bits, so the check has to run without those
  // rights. The numbers 1 to 3 tell which check failed, and 0 means that all passed.
  auto outcome = test_util::run_unprivileged([&] {
    RuvoState state;
    if (!set_root_dir(first, false, state).is_value()) return 1;
    Reply failed = set_root_dir(second, false, state);
    if (show(failed) != "folderReadFailed: " + os_text(EACCES)) return 2;
    if (state_of(state) != "root=" + first + " opened=-") return 3;
    return 0;
  });
  // An empty outcome means the rights could not be dropped, in which case the walk would prove
  // nothing.
  if (!outcome) GTEST_SKIP() << "cannot drop privileges to make a folder unreadable";
  EXPECT_EQ(*outcome, 0);
}

// Opening a file without a root admits that one path for reading and writing. Its siblings are
// outside, and tree, create, delete and move answer noWorkspace, even for the opened file itself.
// Once it is closed, reading it also answers noWorkspace, because neither field is set any more.
TEST(DocumentCommands, SingleFileModeAndItsLimits) {
  TempTree tree;
  std::string doc = tree.file("single/NOTES.MD", "hello");
  std::string sibling = tree.file("single/other.md", "x");
  std::string image = tree.file("single/x.png");
  // One byte past the limit, which makes the numbers in the expected message 2097153 and 2097152.
  std::string big = tree.file("single/big.md", std::string(MAX_DOCUMENT_BYTES + 1, 'a'));
  // A folder with a document name: open_file answers notFound for it, whereas read_file inside a
  // root answers isDirectory.
  std::string folder = tree.folder("single/dir.md");
  RuvoState state;
  run_steps(state,
            {
                {"relative", [](RuvoState& s) { return open_file("x.md", s); }, "absoluteRequired"},
                {"parent ref", [&](RuvoState& s) { return open_file(tree.path("single/../single/NOTES.MD"), s); },
                 "parentRef"},
                {"missing", [&](RuvoState& s) { return open_file(tree.path("single/none.md"), s); },
                 "resolveFailed: " + os_text(ENOENT)},
                {"a folder", [&](RuvoState& s) { return open_file(folder, s); }, "notFound"},
                {"an image", [&](RuvoState& s) { return open_file(image, s); }, "unsupported"},
                {"too large", [&](RuvoState& s) { return open_file(big, s); }, "tooLarge: 2097153 > 2097152 bytes"},
                {"upper-case extension opens", [&](RuvoState& s) { return open_file(doc, s); },
                 R"(ok {"path":")" + doc + R"(","content":"hello"})"},
                {"read the opened file", [&](RuvoState& s) { return read_file(doc, s); }, R"(ok "hello")"},
                {"write the opened file", [&](RuvoState& s) { return write_file(doc, "changed", s); }, "ok null"},
                {"read its sibling", [&](RuvoState& s) { return read_file(sibling, s); }, "outside"},
                {"write its sibling", [&](RuvoState& s) { return write_file(sibling, "no", s); }, "outside"},
                {"no tree in single-file mode", [](RuvoState& s) { return list_tree(false, s); }, "noWorkspace"},
                {"no create", [&](RuvoState& s) { return create_file(tree.path("single/new.md"), s); }, "noWorkspace"},
                {"no delete", [&](RuvoState& s) { return delete_entry(doc, s); }, "noWorkspace"},
                {"no move", [&](RuvoState& s) { return move_entry(doc, tree.path("single/n.md"), s); }, "noWorkspace"},
                {"close", [](RuvoState& s) { return close_file(s); }, "ok null"},
                {"nothing admitted after close", [&](RuvoState& s) { return read_file(doc, s); }, "noWorkspace"},
            });
  // The allowed write reached the disk and the refused one left the sibling as it was created.
  EXPECT_EQ(read_bytes(doc), "changed");
  EXPECT_EQ(read_bytes(sibling), "x");
}

TEST(DocumentCommands, ReadAndWriteInsideTheRoot) {
  TempTree tree;
  std::string r = tree.folder("ws");
  tree.file("ws/exact.md", std::string(MAX_DOCUMENT_BYTES, 'e'));
  tree.file("ws/over.md", std::string(MAX_DOCUMENT_BYTES + 1, 'o'));
  // The byte C3 opens a two-byte character, but ( cannot continue it. So C3 alone becomes one
  // U+FFFD and the ( survives.
  tree.file("ws/bad.txt", "a\xC3(b");
  tree.file("ws/bom.md", "\xEF\xBB\xBFx");
  tree.file("ws/photo.png", "png");
  tree.folder("ws/folder.md");
  // Opening a pipe the plain way waits for the other end and would hang the test. Reading it
  // answers notFound; writing reports ENXIO, the error of a non-blocking open for writing when
  // there is no reader.
  mkfifo((r + "/fifo.md").c_str(), 0600);
  RuvoState state;
  ASSERT_TRUE(set_root_dir(r, false, state).is_value());
  // The row for the exact limit compares a length instead of two megabytes of text: 2097152
  // letters, plus 3 for the ok prefix and 2 for the JSON quotes, hence the + 5. The row that reads
  // bom.md must stay ahead of the one that empties it.
  run_steps(
      state,
      {
          {"exactly the limit", [&](RuvoState& s) { return Reply::value(show(read_file(r + "/exact.md", s)).size()); },
           "ok " + std::to_string(MAX_DOCUMENT_BYTES + 5)},
          {"one byte over", [&](RuvoState& s) { return read_file(r + "/over.md", s); },
           "tooLarge: 2097153 > 2097152 bytes"},
          {"lossy decoding", [&](RuvoState& s) { return read_file(r + "/bad.txt", s); }, "ok \"a\xEF\xBF\xBD(b\""},
          {"a byte-order mark is kept", [&](RuvoState& s) { return read_file(r + "/bom.md", s); },
           "ok \"\xEF\xBB\xBFx\""},
          {"a folder", [&](RuvoState& s) { return read_file(r + "/folder.md", s); }, "isDirectory"},
          {"an image", [&](RuvoState& s) { return read_file(r + "/photo.png", s); }, "unsupported"},
          {"a missing document", [&](RuvoState& s) { return read_file(r + "/none.md", s); }, "notFound"},
          {"a FIFO is not read", [&](RuvoState& s) { return read_file(r + "/fifo.md", s); }, "notFound"},
          {"write creates a document", [&](RuvoState& s) { return write_file(r + "/new.md", "# new\r\n", s); },
           "ok null"},
          {"write empty content", [&](RuvoState& s) { return write_file(r + "/bom.md", "", s); }, "ok null"},
          {"write to an image name", [&](RuvoState& s) { return write_file(r + "/x.png", "", s); }, "unsupported"},
          {"write to a folder", [&](RuvoState& s) { return write_file(r + "/folder.md", "", s); }, "isDirectory"},
          {"write to a FIFO answers at once", [&](RuvoState& s) { return write_file(r + "/fifo.md", "x", s); },
           "writeFailed: " + os_text(ENXIO)},
          {"write outside", [&](RuvoState& s) { return write_file(tree.path("out.md"), "", s); }, "outside"},
      });
  // Line ends are stored as sent, without turning CRLF into LF.
  EXPECT_EQ(read_bytes(r + "/new.md"), "# new\r\n");
  // Writing empty content is a real write: it removes the earlier four bytes instead of being
  // ignored.
  EXPECT_EQ(read_bytes(r + "/bom.md"), "");
}

// The text goes to the page as written out, not parsed back: it must be the dump of the same value.
TEST(DocumentCommands, DocumentsGoOutAsTheDumpOfTheirText) {
  TempTree tree;
  // Mixes what JSON has to escape (quote, backslash, tab, line ends, other control characters)
  // with multi-byte characters, so a writer that treats one of them differently from the dump
  // shows up. The space after \x1f also ends that escape.
  const std::string text = "a \"quote\", a \\ backslash,\ttab\r\nline\x01\x1f \xC3\xA9 \xE2\x9C\x93\n";
  std::string r = tree.folder("ws");
  // Replies carry resolved paths. If the temporary folder itself lies behind a link, the expected
  // path has to be resolved as well.
  std::string doc = std::filesystem::canonical(tree.file("ws/escapes.md", text)).string();
  RuvoState workspace;
  ASSERT_TRUE(set_root_dir(r, false, workspace).is_value());
  EXPECT_EQ(read_file(doc, workspace).take_json_text(), to_json_text(Json(text)));
  RuvoState single;
  Json opened = Json::object();
  // Path goes in before content, since the texts are compared as they stand and the reply has this
  // order.
  opened["path"] = doc;
  opened["content"] = text;
  EXPECT_EQ(open_file(doc, single).take_json_text(), to_json_text(opened));
}

// A save-as target may lie outside the root: it becomes the opened file and is readable from then
// on, while the root stays set. Closing drops that permission but not the root, so the last read
// answers outside and not noWorkspace.
TEST(DocumentCommands, SaveAsAdmitsItsTarget) {
  TempTree tree;
  std::string r = tree.folder("ws");
  std::string elsewhere = tree.folder("elsewhere");
  tree.folder("elsewhere/folder.md");
  tree.file("elsewhere/picture.png", "png");
  // Here the name says document and the target says image. The extension is judged again after the
  // link is resolved; otherwise text would be written over the picture.
  tree.link("elsewhere/picture.md", elsewhere + "/picture.png");
  RuvoState state;
  ASSERT_TRUE(set_root_dir(r, false, state).is_value());
  run_steps(state,
            {
                {"relative", [](RuvoState& s) { return save_file_as("a.md", "", s); }, "absoluteRequired"},
                {"parent ref", [&](RuvoState& s) { return save_file_as(r + "/../a.md", "", s); }, "parentRef"},
                {"no extension", [&](RuvoState& s) { return save_file_as(elsewhere + "/name", "", s); }, "unsupported"},
                {"missing folder", [&](RuvoState& s) { return save_file_as(elsewhere + "/no/a.md", "", s); },
                 "resolveFailed: " + os_text(ENOENT)},
                {"a folder named like a document",
                 [&](RuvoState& s) { return save_file_as(elsewhere + "/folder.md", "", s); }, "isDirectory"},
                {"a document-named link to an image",
                 [&](RuvoState& s) { return save_file_as(elsewhere + "/picture.md", "x", s); }, "unsupported"},
                {"outside the root", [&](RuvoState& s) { return save_file_as(elsewhere + "/saved.md", "text", s); },
                 "ok \"" + elsewhere + "/saved.md\""},
                {"the target is readable", [&](RuvoState& s) { return read_file(elsewhere + "/saved.md", s); },
                 R"(ok "text")"},
                {"the root stays", [&](RuvoState& s) { return list_tree(false, s); }, "ok []"},
                {"close forgets the target", [](RuvoState& s) { return close_file(s); }, "ok null"},
                {"the target is outside again", [&](RuvoState& s) { return read_file(elsewhere + "/saved.md", s); },
                 "outside"},
            });
  // The refused save must not have touched the image behind the link.
  EXPECT_EQ(read_bytes(elsewhere + "/picture.png"), "png");
}

// The queue is independent of the workspace: clearing root and opened file leaves it alone. A
// second call to queue_open_paths appends to the first, and taking the paths empties the queue, so
// a path is handed out once.
TEST(DocumentCommands, QueueAndClear) {
  TempTree tree;
  RuvoState state;
  ASSERT_TRUE(set_root_dir(tree.root(), false, state).is_value());
  ASSERT_TRUE(queue_open_paths(state, {"/a.md", "/b.md"}).ok());
  ASSERT_TRUE(queue_open_paths(state, {"/c.md"}).ok());
  run_steps(state, {
                       {"clear the workspace", [](RuvoState& s) { return clear_workspace(s); }, "ok null"},
                       {"nothing open", [](RuvoState& s) { return list_tree(false, s); }, "noWorkspace"},
                       {"queued paths survive, in order", [](RuvoState& s) { return take_pending_open_paths(s); },
                        R"(ok ["/a.md","/b.md","/c.md"])"},
                       {"a second take is empty", [](RuvoState& s) { return take_pending_open_paths(s); }, "ok []"},
                   });
}

// The opened file's path has to follow moves. Saving docs/inner/deep.md makes it the opened file;
// moving docs to papers changes its stored path to papers/inner/deep.md, and renaming the file
// itself makes it deep.txt. Moving b.md, which is unrelated, leaves it alone. If it were not
// updated, the opened file would point at a name that no longer exists.
TEST(EntryCommands, CreateMoveCopyAndRemapping) {
  TempTree tree;
  std::string r = tree.folder("ws");
  tree.file("ws/a.md", "A");
  tree.file("ws/b.md", "B");
  tree.file("ws/docs/inner/deep.md", "deep");
  // This file and the node_modules folder below are things a tree listing leaves out. A copy must
  // take them along, or it would silently lose content.
  tree.file("ws/docs/.hidden.md", "h");
  tree.file("ws/docs/node_modules/pkg.json", "{}");
  tree.file("ws/docs/run.sh", "#!/bin/sh");
  // An unusual mode, so that equality after the copy shows the bits were carried over and not just
  // set to a default.
  chmod((r + "/docs/run.sh").c_str(), 0751);
  tree.link("ws/docs/link.md", r + "/a.md");
  RuvoState state;
  ASSERT_TRUE(set_root_dir(r, false, state).is_value());
  run_steps(
      state,
      {
          {"create without extension, even with no workspace",
           [&](RuvoState&) {
             // A state of its own, with no root: the answer unsupported instead of noWorkspace
             // shows that create_file judges the extension first.
             RuvoState empty;
             return create_file("/nowhere/name", empty);
           },
           "unsupported"},
          {"create a document", [&](RuvoState& s) { return create_file(r + "/new.txt", s); },
           "ok \"" + r + "/new.txt\""},
          {"create an existing name", [&](RuvoState& s) { return create_file(r + "/a.md", s); }, "alreadyExists"},
          {"create a folder named like a document", [&](RuvoState& s) { return create_dir(r + "/dir.md", s); },
           "ok null"},
          {"create a folder in a missing folder", [&](RuvoState& s) { return create_dir(r + "/no/dir", s); },
           "resolveFailed: " + os_text(ENOENT)},
          {"save as inside the root", [&](RuvoState& s) { return save_file_as(r + "/docs/inner/deep.md", "deep2", s); },
           "ok \"" + r + "/docs/inner/deep.md\""},
          {"rename the folder holding the opened file",
           [&](RuvoState& s) { return move_entry(r + "/docs", r + "/papers", s); }, "ok \"" + r + "/papers\""},
          {"the opened file followed", [&](RuvoState& s) { return Reply::value(state_of(s)); },
           "ok \"root=" + r + " opened=" + r + "/papers/inner/deep.md\""},
          {"rename the opened file itself",
           [&](RuvoState& s) { return move_entry(r + "/papers/inner/deep.md", r + "/deep.txt", s); },
           "ok \"" + r + "/deep.txt\""},
          {"the opened file is the new path", [&](RuvoState& s) { return Reply::value(state_of(s)); },
           "ok \"root=" + r + " opened=" + r + "/deep.txt\""},
          {"a move elsewhere leaves it", [&](RuvoState& s) { return move_entry(r + "/b.md", r + "/b.png", s); },
           "ok \"" + r + "/b.png\""},
          {"still the same opened file", [&](RuvoState& s) { return Reply::value(state_of(s)); },
           "ok \"root=" + r + " opened=" + r + "/deep.txt\""},
          {"into its own sub-folder", [&](RuvoState& s) { return move_entry(r + "/papers", r + "/papers/inner/x", s); },
           "invalidTarget"},
          {"the root into itself", [&](RuvoState& s) { return move_entry(r, r + "/x", s); }, "invalidTarget"},
          {"the root outside", [&](RuvoState& s) { return copy_entry(r, tree.path("copy"), s); }, "outside"},
          {"onto an existing entry", [&](RuvoState& s) { return move_entry(r + "/a.md", r + "/b.png", s); },
           "alreadyExists"},
          {"a missing source", [&](RuvoState& s) { return move_entry(r + "/gone.md", r + "/a.md", s); }, "notFound"},
          {"a file to a name without extension", [&](RuvoState& s) { return copy_entry(r + "/a.md", r + "/a", s); },
           "unsupported"},
          {"copy a folder", [&](RuvoState& s) { return copy_entry(r + "/papers", r + "/papers-copy", s); }, "ok null"},
      });
  const std::string copy = r + "/papers-copy";
  EXPECT_EQ(read_bytes(copy + "/.hidden.md"), "h");
  EXPECT_EQ(read_bytes(copy + "/node_modules/pkg.json"), "{}");
  // This folder is empty by now, because deep.md was moved out of it as deep.txt before the copy.
  // Empty folders are copied too.
  EXPECT_TRUE(std::filesystem::is_directory(copy + "/inner"));
  // Links are left out of a copy. symlink_status looks at the entry itself, so even a link with a
  // missing target would be noticed here.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(copy + "/link.md")));
  struct stat status {};
  ASSERT_EQ(stat((copy + "/run.sh").c_str(), &status), 0);
  // The mask drops the file-type bits from st_mode and keeps the permission bits.
  EXPECT_EQ(status.st_mode & 07777, 0751u);
  // Unlike create_file, create_dir asks for no extension and gives one no meaning: dir.md is a
  // folder.
  EXPECT_TRUE(std::filesystem::is_directory(r + "/dir.md"));
  EXPECT_EQ(read_bytes(r + "/new.txt"), "");
}

// A pipe cannot be copied, and opening it to read could wait forever, so the copy ends with
// EINVAL. The target folder made so far is not removed, which is why trying again answers
// alreadyExists; the leftover has to go or another name be chosen first.
TEST(EntryCommands, ACopyStoppedHalfwayKeepsWhatWasCopied) {
  TempTree tree;
  std::string r = tree.folder("ws");
  tree.file("ws/src/a.md", "a");
  mkfifo((r + "/src/pipe").c_str(), 0600);
  RuvoState state;
  ASSERT_TRUE(set_root_dir(r, false, state).is_value());
  run_steps(state, {
                       {"a pipe is never opened", [&](RuvoState& s) { return copy_entry(r + "/src", r + "/dst", s); },
                        "copyFailed: " + os_text(EINVAL)},
                       {"a second attempt", [&](RuvoState& s) { return copy_entry(r + "/src", r + "/dst", s); },
                        "alreadyExists"},
                   });
  EXPECT_TRUE(std::filesystem::is_directory(r + "/dst"));
}

TEST(EntryCommands, DeleteChecksBeforeTheTrash) {
  TempTree tree;
  std::string r = tree.folder("ws");
  tree.file("ws/a.md");
  RuvoState state;
  run_steps(state, {
                       {"no workspace", [&](RuvoState& s) { return delete_entry(r + "/a.md", s); }, "noWorkspace"},
                       {"set the root",
                        [&](RuvoState& s) { return Reply::value(set_root_dir(r, false, s).is_value()); }, "ok true"},
                       {"the root itself", [&](RuvoState& s) { return delete_entry(r, s); }, "invalidTarget"},
                       {"a missing path", [&](RuvoState& s) { return delete_entry(r + "/gone.md", s); }, "notFound"},
                       {"outside", [&](RuvoState& s) { return delete_entry(tree.path("x.md"), s); }, "outside"},
                   });
}

// Starts without a root, so the opened image is the one readable file and the PDF beside it is
// outside. Setting img as root then admits the rest of the folder. Opening and reading differ in
// their codes: a folder is notFound to open but isDirectory to read, and a missing file is
// resolveFailed to open but notFound to read.
TEST(ViewerCommands, OpenAndReadBinaries) {
  TempTree tree;
  // The explicit length of 6 is needed because the bytes contain a NUL, at which a plain literal
  // would be cut.
  std::string shot = tree.file("img/SHOT.PNG", std::string("\x89PNG\0\xFF", 6));
  std::string other = tree.file("img/other.pdf", "%PDF");
  std::string doc = tree.file("img/a.md");
  tree.folder("img/folder.png");
  // Opening this link answers with the path of its target, and it is the target that the next step
  // reads as the opened file.
  tree.link("img/link.png", shot);
  // Growing a file this way fills it with zeros without the test having to build 50 MiB in memory.
  std::filesystem::resize_file(tree.file("img/exact.png"), MAX_BINARY_BYTES);
  std::filesystem::resize_file(tree.file("img/over.png"), MAX_BINARY_BYTES + 1);
  // An empty file is a valid image reply with no bytes, not an error.
  std::string empty = tree.file("img/empty.gif");
  std::string img = tree.path("img");
  RuvoState state;
  run_steps(
      state,
      {
          {"relative", [](RuvoState& s) { return open_file_binary("a.png", s); }, "absoluteRequired"},
          {"parent ref", [&](RuvoState& s) { return open_file_binary(img + "/../img/SHOT.PNG", s); }, "parentRef"},
          {"missing", [&](RuvoState& s) { return open_file_binary(img + "/none.png", s); },
           "resolveFailed: " + os_text(ENOENT)},
          {"open a folder", [&](RuvoState& s) { return open_file_binary(img + "/folder.png", s); }, "notFound"},
          {"open a document", [&](RuvoState& s) { return open_file_binary(doc, s); }, "unsupported"},
          {"a link opens its target", [&](RuvoState& s) { return open_file_binary(img + "/link.png", s); },
           "ok \"" + shot + "\""},
          {"read the opened image", [&](RuvoState& s) { return read_file_binary(shot, s); },
           "bytes " + std::string("\x89PNG\0\xFF", 6)},
          {"a PDF beside it", [&](RuvoState& s) { return read_file_binary(other, s); }, "outside"},
          {"root the folder", [&](RuvoState& s) { return Reply::value(set_root_dir(img, false, s).is_value()); },
           "ok true"},
          {"read a folder", [&](RuvoState& s) { return read_file_binary(img + "/folder.png", s); }, "isDirectory"},
          {"read a missing file", [&](RuvoState& s) { return read_file_binary(img + "/none.png", s); }, "notFound"},
          {"read a document", [&](RuvoState& s) { return read_file_binary(doc, s); }, "unsupported"},
          {"exactly the limit",
           [&](RuvoState& s) { return Reply::value(read_file_binary(img + "/exact.png", s).raw().size()); },
           "ok " + std::to_string(MAX_BINARY_BYTES)},
          {"one byte over", [&](RuvoState& s) { return read_file_binary(img + "/over.png", s); },
           "tooLarge: 52428801 > 52428800 bytes"},
          {"an empty file", [&](RuvoState& s) { return read_file_binary(empty, s); }, "bytes "},
      });
}

// A poisoned field fails the commands that need it and no others: listing still works, since it
// uses the root alone. Opening a file clears the root before it reaches the poisoned opened_file,
// so it fails halfway and the root is gone, as the last row shows. That is why the listing that
// succeeds must come before the open.
TEST(LockPoisoning, CommandsAnswerLockPoisonedForThePoisonedField) {
  TempTree tree;
  std::string doc = tree.file("a.md", "a");
  RuvoState state;
  ASSERT_TRUE(set_root_dir(tree.root(), false, state).is_value());
  try {
    // Held while the exception leaves the block; its release during unwinding is what poisons the
    // lock.
    auto guard = state.opened_file.lock();
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  run_steps(state, {
                       {"read needs both fields", [&](RuvoState& s) { return read_file(doc, s); }, "lockPoisoned"},
                       {"list needs only the root",
                        [](RuvoState& s) { return Reply::value(list_tree(false, s).is_value()); }, "ok true"},
                       {"open clears the root first", [&](RuvoState& s) { return open_file(doc, s); }, "lockPoisoned"},
                       {"the root was cleared", [](RuvoState& s) { return list_tree(false, s); }, "noWorkspace"},
                   });
}

// Names that are not UTF-8 reach the page with U+FFFD in place of their invalid bytes. A path with
// U+FFFD whose folder holds another entry of that lossy name is refused, so that no command reaches
// a file other than the one the page was shown; a name without such a twin works as given.
TEST(DocumentCommands, ALossyNameSharedByTwoEntriesReachesNeither) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::vector<std::string> files;  // relative to the root, each holding its own name
    std::string path;                // relative to the root, as the page sends it
    std::string read, write, replace;
  };
  // Each invalid byte becomes one U+FFFD: FF FE gives two, the same text as the second file's real
  // name, and so does C0 AF in the folder name. In the second case no twin exists under the exact
  // path, but the file with the raw byte FF shows the same lossy name, so even a write that would
  // create a new file is refused.
  const Case cases[] = {
      {"a real U+FFFD name beside the bytes it stands for",
       {"bad\xFF\xFE.md", "bad" + fffd + fffd + ".md"},
       "bad" + fffd + fffd + ".md",
       "notFound",
       "notFound",
       "notFound"},
      {"the lossy name of a file that is not UTF-8",
       {"bad\xFF.md"},
       "bad" + fffd + ".md",
       "notFound",
       "notFound",
       "notFound"},
      {"a folder whose lossy name is shared",
       {"dir\xC0\xAF/x.md", "dir" + fffd + fffd + "/x.md"},
       "dir" + fffd + fffd + "/x.md",
       "notFound",
       "notFound",
       "notFound"},
      {"a real U+FFFD name with no twin",
       {"only" + fffd + ".md"},
       "only" + fffd + ".md",
       "ok \"only" + fffd + ".md\"",
       "ok null",
       "ok {\"replacedCount\":1}"},
  };
  for (const Case& c : cases) {
    TempTree tree;
    const std::string r = tree.folder("ws");
    // Each file holds its own name, so its content tells which file a read reached and whether a
    // refused write left it alone.
    for (const std::string& name : c.files) tree.file("ws/" + name, name);
    RuvoState state;
    ASSERT_TRUE(set_root_dir(r, false, state).is_value()) << c.what;
    const std::string path = r + "/" + c.path;
    EXPECT_EQ(show(read_file(path, state)), c.read) << c.what;
    // Runs before the write, because it counts the single o in the name stored as content, and the
    // text written next has none.
    EXPECT_EQ(show(replace_in_file(path, "o", true, false, false, "0", std::nullopt, state)), c.replace) << c.what;
    EXPECT_EQ(show(write_file(path, "written", state)), c.write) << c.what;
    if (c.write != "ok null") {
      for (const std::string& name : c.files) EXPECT_EQ(read_bytes(r + "/" + name), name) << c.what;
      // Matters for the case with one file, where the requested path names no entry on disk and
      // the refused write must not create it. With two files the path is a real file, so its
      // existence is no fault.
      EXPECT_FALSE(std::filesystem::exists(path) && c.files.size() == 1) << c.what << ": no new file";
    }
  }
}

// A document reached through a symbolic link is saved at the file it names, by rename there; the
// link stays a link.
TEST(DocumentCommands, ASaveThroughALinkReplacesTheFileItNames) {
  TempTree tree;
  const std::string r = tree.folder("ws");
  const std::string target = tree.file("ws/target.md", "before");
  tree.link("ws/link.md", target);
  // Taken before the save, as the inode number is what tells a replaced file from one rewritten in
  // place.
  struct stat before {};
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  RuvoState state;
  ASSERT_TRUE(set_root_dir(r, false, state).is_value());
  EXPECT_EQ(show(write_file(r + "/link.md", "after", state)), "ok null");
  struct stat link_status {};
  struct stat after {};
  // lstat describes the link itself; stat would follow it and report the regular file behind it,
  // hiding whether the link was replaced.
  ASSERT_EQ(lstat((r + "/link.md").c_str(), &link_status), 0);
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_TRUE(S_ISLNK(link_status.st_mode));
  EXPECT_EQ(read_bytes(target), "after");
  // Writing in place keeps the inode, while renaming a new file over the name brings another. The
  // old file still exists until that rename, so its number cannot have been reused for the new
  // one.
  EXPECT_NE(after.st_ino, before.st_ino) << "written by rename";
}

}  // namespace
}  // namespace app_lib::ruvo
