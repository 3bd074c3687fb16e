/*
 * Covers the parts of the watcher that need no real file events: turning an inotify mask into a
 * kind name, the set of events asked for, and the table from watch descriptors to folder paths.
 * The table tests move and remove a subtree and check that neighbouring entries stay untouched.
 */
#include "watcher/event_kind.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <algorithm>
#include <string>
#include <vector>

#include "watcher/watched_folders.hpp"

namespace app_lib::watcher {
namespace {

struct KindCase {
  const char* name;
  std::uint32_t mask;
  std::string kind;
};

// The folder flag comes as an extra bit beside the event, so the mask cannot be compared as a
// whole. Both halves of a rename count as "modify", not as a removal and a creation.
TEST(EventKindTest, MapsTheTopLevelKind) {
  const std::vector<KindCase> cases = {
      {"Create", IN_CREATE, "create"},
      {"CreateFolder", IN_CREATE | IN_ISDIR, "create"},
      {"DataWritten", IN_MODIFY, "modify"},
      {"MetadataChanged", IN_ATTRIB, "modify"},
      {"RenamedAway", IN_MOVED_FROM, "modify"},
      {"RenamedHere", IN_MOVED_TO, "modify"},
      {"WatchedItselfMoved", IN_MOVE_SELF, "modify"},
      {"Deleted", IN_DELETE, "remove"},
      {"WatchedItselfDeleted", IN_DELETE_SELF, "remove"},
      {"Read", IN_ACCESS, "access"},
      {"Opened", IN_OPEN, "access"},
      {"QueueOverflow", IN_Q_OVERFLOW, "other"},
      {"Unmounted", IN_UNMOUNT, "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(watch_event_kind(c.mask), c.kind) << c.name;
}

// If these bits were requested, merely reading a watched file would produce events.
TEST(EventKindTest, NeverAsksForAccessOrOpenEvents) {
  EXPECT_EQ(watched_changes() & (IN_ACCESS | IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0u);
}

struct WithinCase {
  const char* name;
  std::string path;
  std::string folder;
  bool within;
};

// A plain prefix test would wrongly accept "/a/bc" for "/a/b", so the match must end at a slash.
// The root already ends in one and needs its own care.
TEST(WatchedFoldersTest, WithinMeansTheFolderOrBelow) {
  const std::vector<WithinCase> cases = {
      {"Same", "/a/b", "/a/b", true},
      {"Below", "/a/b/c", "/a/b", true},
      {"SiblingWithSamePrefix", "/a/bc", "/a/b", false},
      {"Above", "/a", "/a/b", false},
      {"BelowRoot", "/a", "/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_within(c.path, c.folder), c.within) << c.name;
}

TEST(WatchedFoldersTest, MovesAndReleasesWholeSubtrees) {
  WatchedFolders folders;
  folders.add(1, "/w");
  folders.add(2, "/w/a");
  folders.add(3, "/w/a/b");
  folders.add(4, "/w/ab");
  folders.move("/w/a", "/w/x");
  EXPECT_EQ(*folders.path_of(2), "/w/x");
  EXPECT_EQ(*folders.path_of(3), "/w/x/b");
  EXPECT_EQ(*folders.path_of(4), "/w/ab");
  auto taken = folders.take_below("/w/x");
  // The order of the returned descriptors is not part of what is tested, so they are sorted before
  // comparing.
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<int>{2, 3}));
  EXPECT_EQ(folders.path_of(2), nullptr);
  EXPECT_EQ(*folders.path_of(1), "/w");
}

}  // namespace
}  // namespace app_lib::watcher
