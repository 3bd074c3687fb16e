/*
 * Checks the order of entry names, the listing of one folder and the walk over a tree, from the
 * smallest piece to the whole. Trees are built on disk for each test, and a walk is recorded as a
 * list of text events, so its order can be compared in one step. The permission test runs its
 * walks without privileges, since a privileged user could read a locked folder anyway.
 */
#include "core/folder_walk.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/system_error.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::support {
namespace {

using test_util::TempTree;

struct NameCase {
  const char* what;
  const char* a;
  const char* b;
  // The sign expected of compare_entry_names(a, b): -1 when `a` comes first, 0 when the names are
  // equal.
  int sign;
};

TEST(CompareEntryNames, OrdersByLowerCasedBytesThenExactName) {
  // Digits compare as characters, so "file10.md" precedes "file2.md" because '1' is below '2'. The
  // underscore, 0x5F, is below 'a', 0x61, but above 'A', 0x41, so its place depends on letters
  // being lower-cased first.
  const NameCase cases[] = {
      {"upper case before lower case of the same name", "A", "a", -1},
      {"case does not decide before the letter", "a", "B", -1},
      {"no numeric order", "file10.md", "file2.md", -1},
      {"underscore before letters", "_notes", "a.md", -1},
      {"a prefix comes first", "note", "notes", -1},
      {"equal names", "same.md", "same.md", 0},
      {"non-ASCII letters are lower-cased", "\xC3\x84pfel", "\xC3\xA4rger", -1},
      {"bytes above ASCII after ASCII letters", "z", "\xC3\xA4", -1},
  };
  for (const NameCase& c : cases) {
    int forward = compare_entry_names(c.a, c.b);
    int backward = compare_entry_names(c.b, c.a);
    // Reduces the result to -1, 0 or 1, as only its sign matters.
    EXPECT_EQ((forward > 0) - (forward < 0), c.sign) << c.what;
    // Swapping the names must flip the sign; sorting relies on the two directions agreeing.
    EXPECT_EQ((backward > 0) - (backward < 0), -c.sign) << c.what;
  }
}

std::vector<std::string> names_of(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(SortFoldersFirst, TieRuleDecidesNamesThatLowerCaseAlike) {
  struct Case {
    const char* what;
    NameTie tie;
    std::vector<std::string> expected;
  };
  // The entries list "b.md" before "B.md" and "a.md" before "A.md". Exact names put the upper-case
  // one first, as 'A' is below 'a'; listing order leaves each pair as it came. The link "b" is
  // placed among the files, not with the folders.
  const Case cases[] = {
      {"exact name breaks ties", NameTie::exact_name, {"Docs", "src", "A.md", "a.md", "b", "B.md", "b.md"}},
      {"listing order kept for ties", NameTie::listing_order, {"Docs", "src", "a.md", "A.md", "b", "b.md", "B.md"}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, because sorting changes the list in place.
    std::vector<FolderEntry> entries = {
        {"b.md", EntryKind::file}, {"src", EntryKind::folder},  {"a.md", EntryKind::file}, {"b", EntryKind::link},
        {"A.md", EntryKind::file}, {"Docs", EntryKind::folder}, {"B.md", EntryKind::file},
    };
    sort_folders_first(entries, c.tie);
    EXPECT_EQ(names_of(entries), c.expected) << c.what;
  }
}

TEST(ListFolder, ReportsKindsWithoutFollowingLinks) {
  TempTree tree;
  tree.file("doc.md");
  tree.folder("sub");
  tree.link("to-sub", tree.path("sub"));
  // The target does not exist, so a listing that followed links could not report this entry as a
  // link.
  tree.link("dangling", tree.path("missing"));
  // A named pipe is neither file, folder nor link, and so has to come out as `other`.
  mkfifo(tree.path("pipe").c_str(), 0600);
  auto listed = list_folder(tree.root());
  ASSERT_TRUE(listed.ok()) << listed.error();
  struct Expect {
    const char* name;
    EntryKind kind;
  };
  const Expect expected[] = {{"doc.md", EntryKind::file},
                             {"sub", EntryKind::folder},
                             {"to-sub", EntryKind::link},
                             {"dangling", EntryKind::link},
                             {"pipe", EntryKind::other}};
  // The equal count, together with finding every name below, rules out extra entries such as "."
  // and "..".
  ASSERT_EQ(listed.value().size(), std::size(expected));
  for (const Expect& e : expected) {
    bool found = false;
    // Searched by name, because the system gives a folder's entries in no fixed order.
    for (const FolderEntry& entry : listed.value()) {
      if (entry.name == e.name) {
        found = true;
        EXPECT_EQ(entry.kind, e.kind) << e.name;
      }
    }
    EXPECT_TRUE(found) << e.name;
  }
}

TEST(ListFolder, FailsWithTheSystemTextNamingNoPath) {
  TempTree tree;
  std::string file = tree.file("plain.md");
  struct Case {
    const char* what;
    std::string path;
    int error_number;
  };
  const Case cases[] = {{"missing folder", tree.path("nothing"), ENOENT}, {"a file", file, ENOTDIR}};
  for (const Case& c : cases) {
    auto listed = list_folder(c.path);
    ASSERT_FALSE(listed.ok()) << c.what;
    // Equality with the bare system text proves that the message holds no path.
    EXPECT_EQ(listed.error(), system_error_text(c.error_number)) << c.what;
  }
}

// A walk recorded as one line per event.
std::vector<std::string> record_walk(const std::string& root, const WalkRules& rules, Status* status) {
  // Paths are recorded without the root, so "enter /b" reads the same wherever the temporary tree
  // lies. "leave" carries no path; it closes the latest "enter" still open.
  std::vector<std::string> events;
  WalkVisitor visitor{
      [&](const WalkItem& item) { events.push_back("enter " + std::string(item.path.substr(root.size()))); },
      [&] { events.push_back("leave"); },
      [&](const WalkItem& item) { events.push_back("file " + std::string(item.path.substr(root.size()))); },
  };
  *status = walk_folder(root, rules, visitor);
  return events;
}

TEST(WalkFolder, VisitsSubFoldersBeforeFilesAndNeverFollowsLinks) {
  TempTree tree;
  tree.file("a.md");
  tree.file("Z.txt");
  tree.file("b/c.md");
  tree.file("b/d/e.md");
  tree.folder("empty");
  tree.file("skip/me.md");
  tree.link("link-dir", tree.path("b"));
  tree.link("link.md", tree.path("a.md"));
  struct Case {
    const char* what;
    // Left empty, it keeps every entry.
    std::function<bool(const FolderEntry&)> keep;
    std::vector<std::string> expected;
  };
  // Within each folder the sub-folders come first, each finished before the next, and then the
  // files: "/b/d" is walked before "/b/c.md". "a.md" precedes "Z.txt" because names compare
  // lower-cased. The two links appear in neither list. In the second case "me.md" would pass the
  // filter, but its folder is not entered, so it is not met.
  const Case cases[] = {
      {"everything kept",
       nullptr,
       {"enter /b", "enter /b/d", "file /b/d/e.md", "leave", "file /b/c.md", "leave", "enter /empty", "leave",
        "enter /skip", "file /skip/me.md", "leave", "file /a.md", "file /Z.txt"}},
      {"a filter leaves a folder unentered",
       [](const FolderEntry& e) { return e.name != "skip" && e.name != "Z.txt"; },
       {"enter /b", "enter /b/d", "file /b/d/e.md", "leave", "file /b/c.md", "leave", "enter /empty", "leave",
        "file /a.md"}},
  };
  for (const Case& c : cases) {
    Status status = ok_status();
    auto events = record_walk(tree.root(), WalkRules{c.keep, UnreadableFolder::fail_walk}, &status);
    EXPECT_TRUE(status.ok()) << c.what;
    EXPECT_EQ(events, c.expected) << c.what;
  }
}

TEST(WalkFolder, UnreadableFolderFailsOrIsSkippedByRule) {
  TempTree tree;
  tree.file("a.md");
  tree.file("locked/inside.md");
  tree.file("open/b.md");
  // Removes every permission, so the folder can neither be listed nor entered by an ordinary user.
  chmod(tree.path("locked").c_str(), 0);
  struct Case {
    const char* what;
    std::string root;
    UnreadableFolder rule;
    bool ok;
    // Compared only when the walk succeeds; the events seen before a failure are not checked.
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"fail_walk fails on a locked sub-folder", tree.root(), UnreadableFolder::fail_walk, false, {}},
      {"skip_folder passes over it",
       tree.root(),
       UnreadableFolder::skip_folder,
       true,
       {"enter /open", "file /open/b.md", "leave", "file /a.md"}},
      {"skip_folder on a missing root walks nothing", tree.path("gone"), UnreadableFolder::skip_folder, true, {}},
      {"fail_walk on a missing root fails", tree.path("gone"), UnreadableFolder::fail_walk, false, {}},
  };
  for (const Case& c : cases) {
    // The callback answers a number instead of using test macros: 1 for an unexpected status, 2
    // for unexpected events, 0 when both are right.
    auto outcome = test_util::run_unprivileged([&] {
      Status status = ok_status();
      auto events = record_walk(c.root, WalkRules{nullptr, c.rule}, &status);
      if (status.ok() != c.ok) return 1;
      if (c.ok && events != c.expected) return 2;
      return 0;
    });
    // Leaves the whole test, so the part after the loop runs only where privileges can be dropped;
    // that is why it asserts an outcome instead of skipping.
    if (!outcome) GTEST_SKIP() << "cannot drop privileges to make a folder unreadable";
    EXPECT_EQ(*outcome, 0) << c.what;
  }
  Status status = ok_status();
  auto outcome = test_util::run_unprivileged([&] {
    record_walk(tree.root(), WalkRules{nullptr, UnreadableFolder::fail_walk}, &status);
    // The error text is judged inside the callback, and only the resulting number is checked
    // outside.
    return status.ok() || status.error() != system_error_text(EACCES) ? 1 : 0;
  });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, 0) << "the failure is the locked folder's permission text";
}

}  // namespace
}  // namespace app_lib::support
