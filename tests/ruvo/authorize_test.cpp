/*
 * Pins down the order in which path checks answer, by comparing error codes or resolved paths with
 * tables of cases. The first tests ask about the text of a path alone; those after them build a
 * temporary tree, so links, folders and missing entries are real, and pass paths through
 * authorization, resolution and the checks for write, create and transfer. The last test covers
 * the locks of RuvoState, where a fault under one leaves the other usable.
 */
#include "ruvo/authorize.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/system_error.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::ruvo {
namespace {

using test_util::TempTree;

// Folds both outcomes into one string for the tables; the ok prefix keeps a returned path distinct
// from an error code.
std::string outcome(const Result<std::string>& result) { return result.ok() ? "ok " + result.value() : result.error(); }

// Matching ignores ASCII case and takes the text after the last dot, so archive.tar.md is judged
// as md. Something must stand before that dot: .md has no extension while ..md has one. A trailing
// separator is ignored, as /w/a.md/ shows.
TEST(ExtensionIn, JudgesTheLastComponentsLastExtension) {
  struct Case {
    const char* path;
    bool document;
    bool binary;
  };
  const Case cases[] = {
      {"/w/README.MD", true, false},    {"/w/a.Yml", true, false},      {"/w/archive.tar.md", true, false},
      {"/w/..md", true, false},         {"/w/photo.JPEG", false, true}, {"/w/x.pdf", false, true},
      {"/w/.md", false, false},         {"/w/notes.", false, false},    {"/w/README", false, false},
      {"/w/..", false, false},          {"/w/a.md/", true, false},      {"/w/a.\xFFmd", false, false},
      {"/w/a.m\xC3\xA4", false, false}, {"/w/a.MÄ", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extension_in(c.path, DOCUMENT_EXTENSIONS), c.document) << c.path;
    EXPECT_EQ(extension_in(c.path, BINARY_EXTENSIONS), c.binary) << c.path;
  }
}

// A component must equal .. to count as a parent reference, so ..b passes. Likewise /ws/ab/x.md is
// not below /ws/a, although its text starts with it.
TEST(PathTests, ParentRefsAndContainmentCompareWholeComponents) {
  struct Case {
    const char* what;
    bool actual;
    bool expected;
  };
  const Case cases[] = {
      {"a .. component", has_parent_ref("/ws/notes/../x.md"), true},
      {"a name starting with ..", has_parent_ref("/ws/..b/x.md"), false},
      {"a trailing ..", has_parent_ref("/ws/.."), true},
      {"dots and repeated separators", has_parent_ref("/ws/./a//b"), false},
      {"a sibling sharing a prefix", is_at_or_below("/ws/ab/x.md", "/ws/a"), false},
      {"the base itself", is_at_or_below("/ws/a", "/ws/a"), true},
      {"below the base", is_at_or_below("/ws/a/b/c", "/ws/a"), true},
      {"below the file-system root", is_at_or_below("/x", "/"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(AuthorizePath, AnswersTheFirstFailingCheck) {
  TempTree tree;
  std::string root = tree.folder("a");
  tree.file("a/in.md");
  tree.file("ab/x.md");
  tree.file("outside/secret.md");
  tree.link("a/escape.md", tree.path("outside/secret.md"));
  tree.link("a/broken.md", tree.path("a/missing.md"));
  tree.link("a/linked-in.md", tree.path("a/in.md"));
  std::string single = tree.file("single/only.md");
  tree.file("single/sibling.md");
  struct Case {
    const char* what;
    std::string path;
    std::optional<std::string> root;
    std::optional<std::string> opened;
    std::string expected;
  };
  // Several paths break two rules at once, which shows the order. The relative path has no
  // workspace either, yet answers absoluteRequired; a/sub does not exist, yet sub/../in.md answers
  // parentRef and not a failed lookup. Containment is judged after links are followed, so
  // escape.md lies in the root but is outside. An opened file admits itself alone, even when it is
  // not below the root.
  const Case cases[] = {
      {"relative before anything", "relative/x.md", std::nullopt, std::nullopt, "absoluteRequired"},
      {"parent ref though it resolves inside", root + "/sub/../in.md", root, std::nullopt, "parentRef"},
      {"nothing open", root + "/in.md", std::nullopt, std::nullopt, "noWorkspace"},
      {"a sibling folder sharing the prefix", tree.path("ab/x.md"), root, std::nullopt, "outside"},
      {"the root itself", root, root, std::nullopt, "ok " + root},
      {"a file inside", root + "/in.md", root, std::nullopt, "ok " + root + "/in.md"},
      {"dots and separators resolve", root + "/.//in.md", root, std::nullopt, "ok " + root + "/in.md"},
      {"a link resolves to its target", root + "/linked-in.md", root, std::nullopt, "ok " + root + "/in.md"},
      {"a link leading outside", root + "/escape.md", root, std::nullopt, "outside"},
      {"a dangling link", root + "/broken.md", root, std::nullopt, "dangling"},
      {"a new file in an existing folder", root + "/new.md", root, std::nullopt, "ok " + root + "/new.md"},
      {"a new file in a missing folder", root + "/no/new.md", root, std::nullopt,
       "resolveFailed: " + support::system_error_text(ENOENT)},
      {"the opened file alone", single, std::nullopt, single, "ok " + single},
      {"the opened file's sibling", tree.path("single/sibling.md"), std::nullopt, single, "outside"},
      {"the opened file beside a root", single, root, single, "ok " + single},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(authorize_path(c.path, c.root, c.opened)), c.expected) << c.what;
}

// For a path that does not exist, the parent is resolved and the last name put back. So new.md/
// comes back as new.md, missing/.. ends in no usable name, and a bare name leaves no parent to
// resolve.
TEST(ResolveForCheck, SplitsParentAndNameOfMissingPaths) {
  TempTree tree;
  struct Case {
    const char* what;
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"a relative name has an empty parent", "only-a-name.md", "saveDirInvalid"},
      {"a final .. has no name", tree.path("missing/.."), "fileNameInvalid"},
      {"a trailing separator names the last component", tree.path("new.md/"), "ok " + tree.path("new.md")},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(resolve_for_check(c.path)), c.expected) << c.what;
}

TEST(Validators, AnswerTheirCodesInOrder) {
  TempTree tree;
  std::string root = tree.folder("ws");
  tree.file("ws/a.md");
  tree.file("ws/b.md");
  tree.folder("ws/folder.md");
  tree.folder("ws/docs/inner");
  std::string single = tree.file("single.md");
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  };
  auto write = [&](const std::string& path) {
    // Copies path and root: path refers to a temporary such as root + "/x.png", which is gone by
    // the time the loop calls run.
    return [=] { return outcome(validate_document_write(path, root, std::nullopt)); };
  };
  auto create = [&](const std::string& path, std::optional<std::string> with_root) {
    return [=] { return outcome(validate_create_target(path, with_root)); };
  };
  auto transfer = [&](const std::string& from, const std::string& to, std::optional<std::string> with_root) {
    return [=] {
      auto result = validate_transfer(from, to, with_root);
      return result.ok() ? "ok " + result.value().source + " -> " + result.value().target : result.error();
    };
  };
  // Where a row breaks two rules, the earlier check wins: gone.md onto the existing b.md is
  // notFound, and the root to a path beside it is outside, not invalidTarget. A file may take a
  // document or image name, though writing text to an image name is refused; a folder needs no
  // extension.
  const Case cases[] = {
      {"write to a folder", write(root + "/folder.md"), "isDirectory"},
      {"write to an image name", write(root + "/x.png"), "unsupported"},
      {"write to a new document", write(root + "/new.md"), "ok " + root + "/new.md"},
      {"create without a root", create(single, std::nullopt), "noWorkspace"},
      {"create over an existing entry", create(root + "/a.md", root), "alreadyExists"},
      {"create outside", create(tree.path("elsewhere.md"), root), "outside"},
      {"transfer without a root", transfer(root + "/a.md", root + "/c.md", std::nullopt), "noWorkspace"},
      {"missing source though the target exists", transfer(root + "/gone.md", root + "/b.md", root), "notFound"},
      {"onto an existing entry", transfer(root + "/a.md", root + "/b.md", root), "alreadyExists"},
      {"a file to a name without extension", transfer(root + "/a.md", root + "/a", root), "unsupported"},
      {"a file to another document kind", transfer(root + "/a.md", root + "/a.txt", root),
       "ok " + root + "/a.md -> " + root + "/a.txt"},
      {"a file to an image name", transfer(root + "/a.md", root + "/a.png", root),
       "ok " + root + "/a.md -> " + root + "/a.png"},
      {"a folder takes any name", transfer(root + "/docs", root + "/docs-old", root),
       "ok " + root + "/docs -> " + root + "/docs-old"},
      {"a folder into itself", transfer(root + "/docs", root + "/docs/inner/docs", root), "invalidTarget"},
      {"the root into itself", transfer(root, root + "/copy", root), "invalidTarget"},
      {"the root to outside", transfer(root, tree.path("copy"), root), "outside"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// An exception that unwinds through a held guard marks that lock for good: later reads and
// replacements of opened_file fail, while root_dir keeps its value.
TEST(RuvoStateLocks, AFaultWhileHoldingALockPoisonsOnlyThatLock) {
  RuvoState state;
  ASSERT_TRUE(state.root_dir.replace(std::string("/ws")).ok());
  try {
    // The guard needs a name; an unnamed one would be released at the end of this statement,
    // before the throw.
    auto guard = state.opened_file.lock();
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  struct Case {
    const char* what;
    std::string actual;
    std::string expected;
  };
  // Needs both fields, so one poisoned lock is enough to fail it.
  auto snapshot = read_state(state);
  auto root = state.root_dir.copy();
  const Case cases[] = {
      {"read_state fails", snapshot.ok() ? "ok" : snapshot.error(), "lockPoisoned"},
      {"the poisoned lock stays poisoned", state.opened_file.replace(std::nullopt).ok() ? "ok" : "lockPoisoned",
       "lockPoisoned"},
      {"the other lock works", root.ok() ? root.value().value_or("") : root.error(), "/ws"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
}  // namespace app_lib::ruvo
