// Search and replace end to end through build/ruvo-invoke: the exact answers the page receives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/invoke_session.hpp"
#include "support_util/temp_tree.hpp"

namespace {

using ruvo_test::InvokeSession;
using ruvo_test::Json;
using test_util::TempTree;

// Ignores case, unlike replace_args below, and leaves both glob lists blank so that nothing is
// filtered.
Json search_args(const std::string& query, bool is_regex = false) {
  return Json{{"query", query},     {"caseSensitive", false}, {"wholeWord", false}, {"isRegex", is_regex},
              {"includeGlobs", ""}, {"excludeGlobs", ""},     {"showHidden", false}};
}

// A null for occurrences asks for every match to be replaced; an array picks matches by number,
// and an empty array picks none.
Json replace_args(const std::string& path, const std::string& query, const std::string& replacement,
                  Json occurrences = nullptr, bool is_regex = false) {
  return Json{{"path", path},
              {"query", query},
              {"caseSensitive", true},
              {"wholeWord", false},
              {"isRegex", is_regex},
              {"replacement", replacement},
              {"occurrences", occurrences}};
}

// Folds both kinds of answer into one string, so a test can compare success and failure alike. The
// expected texts also fix the key order, so Json has to keep keys in the order they arrived.
std::string answer_text(const Json& answer) {
  return answer.contains("ok") ? answer["ok"].dump() : "err:" + answer["err"].get<std::string>();
}

TEST(SearchInvoke, AnswersTheRecordsWithTheirKeysInOrder) {
  TempTree tree;
  tree.file("notes/a.md", "Title\na cat, a cat\n");
  InvokeSession session;
  EXPECT_EQ(answer_text(session.call("search_in_folder", search_args("cat"))), "err:noWorkspace");
  session.call("set_root_dir", Json{{"path", tree.root()}, {"showHidden", false}});
  // The ranges are half-open offsets into the line: in "a cat, a cat" the words cover 2 to 5 and 9
  // to 12. The title line is there as context, with no ranges, and the final newline does not add
  // an empty third line.
  EXPECT_EQ(
      answer_text(session.call("search_in_folder", search_args("cat"))),
      R"({"files":[{"path":")" + tree.root() +
          R"(/notes/a.md","lines":[{"line":1,"text":"Title","ranges":[]},{"line":2,"text":"a cat, a cat","ranges":[[2,5],[9,12]]}]}],"matchCount":2,"truncated":false,"incomplete":false})");
  EXPECT_EQ(answer_text(session.call("search_in_folder", search_args(""))),
            R"({"files":[],"matchCount":0,"truncated":false,"incomplete":false})");
  Json bad_glob = search_args("cat");
  // The list is split at its commas before any glob is parsed, so the braces are torn apart and
  // the first piece is "*.{md". Offset 2 is the position of its brace.
  bad_glob["includeGlobs"] = "*.{md,txt}";
  EXPECT_EQ(answer_text(session.call("search_in_folder", bad_glob)),
            "err:invalidGlob: glob '*.{md': unclosed alternative group '{' at offset 2");
  // Wrapped in a group, this text would become a valid expression, "(a)|(b)". It has to be refused
  // as it was typed. Only the start of the error is compared, because the rest is the expression
  // library's own wording.
  EXPECT_EQ(answer_text(session.call("search_in_folder", search_args("a)|(b", true))).rfind("err:invalidRegex: ", 0),
            0U);
  EXPECT_EQ(session.finish(), 0);
}

TEST(SearchInvoke, SingleFileModeHasNoWorkspace) {
  TempTree tree;
  const std::string file = tree.file("a.md", "cat");
  InvokeSession session;
  session.call("open_file", Json{{"path", file}});
  EXPECT_EQ(answer_text(session.call("search_in_folder", search_args("cat"))), "err:noWorkspace");
  // Even the file that was opened cannot be replaced in without a root folder, and its bytes must
  // stay as they were.
  EXPECT_EQ(answer_text(session.call("replace_in_file", replace_args(file, "cat", "dog"))), "err:noWorkspace");
  EXPECT_EQ(test_util::read_bytes(file), "cat");
}

struct ReplaceCase {
  const char* name;
  std::string file;  // relative path of the file, created with `content` unless empty
  std::string content;
  std::string path;  // the path sent (relative to the root unless absolute)
  std::string query;
  Json occurrences;
  std::string answer;
  std::string after;  // the file's bytes afterwards
};

TEST(SearchInvoke, ReplaceChecksInOrderAndWritesOnlyWhenSomethingChanged) {
  TempTree tree;
  TempTree outside;
  const std::string big(2097153, 'a');
  // Matches are numbered from 1. For "cat cat cat" the selection 2, 2, 9 changes only the middle
  // word: the repeated 2 counts once and the 9, past the last match, is ignored. An empty answer
  // in the table stands for any invalidRegex error.
  const std::vector<ReplaceCase> cases = {
      {"empty query touches nothing, even outside", "", "", outside.path("x.md"), "", nullptr, R"({"replacedCount":0})",
       ""},
      {"every match replaced", "a.md", "cat\r\ncat cat\n", "a.md", "cat", nullptr, R"({"replacedCount":3})",
       "dog\r\ndog dog\n"},
      {"selected matches only", "b.md", "cat cat cat", "b.md", "cat", Json::array({2, 2, 9}), R"({"replacedCount":1})",
       "cat dog cat"},
      {"an empty selection writes nothing", "c.md", "cat", "c.md", "cat", Json::array(), R"({"replacedCount":0})",
       "cat"},
      {"a path outside the root", "", "", outside.file("o.md", "cat"), "cat", nullptr, "err:outside", ""},
      {"a folder", "", "", "sub", "cat", nullptr, "err:isDirectory", ""},
      {"an image", "i.png", "cat", "i.png", "cat", nullptr, "err:unsupported", "cat"},
      {"a missing document", "", "", "missing.md", "cat", nullptr, "err:notFound", ""},
      {"a relative path", "", "", "relative/x.md", "cat", nullptr, "err:absoluteRequired", ""},
      {"a parent reference", "", "", "sub/../a.md", "cat", nullptr, "err:parentRef", ""},
      {"one byte over the limit", "big.md", big, "big.md", "a", nullptr, "err:tooLarge: 2097153 > 2097152 bytes", big},
      {"invalid UTF-8", "bad.md", "cat\xff", "bad.md", "cat", nullptr, "err:notUtf8", "cat\xff"},
      {"a bad pattern after the file checks", "p.md", "cat", "p.md", "(", nullptr, "", "cat"},
  };
  tree.folder("sub");
  InvokeSession session;
  session.call("set_root_dir", Json{{"path", tree.root()}, {"showHidden", false}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Files are created as their case comes up and stay for the later ones. The a.md from the
    // second case therefore exists when "sub/../a.md" is sent, so that path is refused for its
    // form and not because the file is missing.
    if (!c.file.empty()) tree.file(c.file, c.content);
    std::string path = c.path;
    // Paths are put under the root unless they are already absolute. Those starting with
    // "relative/" go out unchanged, because that case needs the command to receive a relative
    // path.
    if (!path.empty() && path[0] != '/' && path.rfind("relative/", 0) != 0) path = tree.path(path);
    const std::string answer =
        answer_text(session.call("replace_in_file", replace_args(path, c.query, "dog", c.occurrences, c.query == "(")));
    if (c.answer.empty()) {
      EXPECT_EQ(answer.rfind("err:invalidRegex: ", 0), 0U) << answer;
    } else {
      EXPECT_EQ(answer, c.answer);
    }
    if (!c.file.empty()) {
      EXPECT_EQ(test_util::read_bytes(tree.path(c.file)), c.after);
    }
  }
  // Checked once more at the end: the file outside the root must have survived the refused
  // replacement.
  EXPECT_EQ(test_util::read_bytes(outside.path("o.md")), "cat");
}

TEST(SearchInvoke, NothingReplacedKeepsTheModificationTime) {
  TempTree tree;
  const std::string file = tree.file("a.md", "cat");
  // Access and modification time are set far in the past, so that any write, even one of identical
  // bytes, would visibly move the modification time.
  const timespec old_times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old_times, 0), 0);
  InvokeSession session;
  session.call("set_root_dir", Json{{"path", tree.root()}, {"showHidden", false}});
  EXPECT_EQ(answer_text(session.call("replace_in_file", replace_args(file, "dog", "cow"))), R"({"replacedCount":0})");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000);
}

TEST(SearchInvoke, AMatchTimeFailureWritesNothing) {
  TempTree tree;
  const std::string content = std::string(40, 'a') + "b";
  const std::string file = tree.file("a.md", content);
  InvokeSession session;
  session.call("set_root_dir", Json{{"path", tree.root()}, {"showHidden", false}});
  // A search passes over a line that reaches the match limit, but a replacement fails as a whole.
  // Otherwise the file could be saved with some matches silently left unchanged.
  EXPECT_EQ(answer_text(session.call("replace_in_file", replace_args(file, "(a+)+$", "x", nullptr, true))),
            "err:invalidRegex: match limit exceeded");
  EXPECT_EQ(test_util::read_bytes(file), content);
}

// A save waits for no search: the write sent after a long search is answered before it.
TEST(SearchInvoke, AWriteIsAnsweredWhileALongSearchRuns) {
  TempTree tree;
  std::string hard;
  // The full stop keeps the expression sent below from matching, and since its \s* may be empty,
  // each word can be split between repeats in many ways. Eight files of 2000 such lines keep the
  // search busy while the write arrives.
  for (int i = 0; i < 2000; ++i) hard += "a line of words that ends in a full stop and so fails to match.\n";
  for (int i = 0; i < 8; ++i) tree.file("hard" + std::to_string(i) + ".md", hard);
  const std::string saved = tree.file("saved.md", "old");
  InvokeSession session;
  session.call("set_root_dir", Json{{"path", tree.root()}, {"showHidden", false}});
  // Both requests are sent without waiting for an answer in between, so the ids are what tells the
  // two answers apart.
  session.send_line(Json{{"id", 100}, {"cmd", "search_in_folder"}, {"args", search_args("^(\\s*\\w+)+$", true)}}.dump());
  session.send_line(Json{{"id", 101}, {"cmd", "write_file"}, {"args", {{"path", saved}, {"content", "new"}}}}.dump());
  const auto first = session.next_answer();
  const auto second = session.next_answer();
  // Either answer may be absent, so both are checked before they are dereferenced below.
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)["id"], 101);
  EXPECT_EQ((*second)["id"], 100);
  EXPECT_EQ((*second)["ok"]["incomplete"], true);  // every line reaches the limit, and the budget ends it
  EXPECT_EQ(test_util::read_bytes(saved), "new");
}

}  // namespace

