#include "ruvo/entries.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/system_error.hpp"
#include "fs/raw_files.hpp"
#include "ruvo/tree.hpp"
#include "support_util/system_faults.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::ruvo {
namespace {

using test_util::read_bytes;
using test_util::TempTree;

// A target that appeared after the existence check is never replaced or truncated.
TEST(Entries, ExistingTargetsAreNeverReplaced) {
  struct Case {
    const char* what;
    std::function<Status(const TempTree&)> run;
    std::string expected;
  };
  const std::string exists = support::system_error_text(EEXIST);
  const Case cases[] = {
      {"create over a file", [](const TempTree& t) { return create_empty_file(t.path("target.md")); },
       "createFailed: " + exists},
      {"folder over a file", [](const TempTree& t) { return create_folder(t.path("target.md")); },
       "createFailed: " + exists},
      {"rename onto a file",
       [](const TempTree& t) { return rename_entry(t.file("source.md", "new"), t.path("target.md")); },
       "moveFailed: " + exists},
      {"copy onto a file",
       [](const TempTree& t) { return copy_recursive(t.file("source.md", "new"), t.path("target.md")); },
       "copyFailed: " + exists},
  };
  for (const Case& c : cases) {
    TempTree tree;
    tree.file("target.md", "precious");
    Status status = c.run(tree);
    EXPECT_EQ(status.ok() ? "ok" : status.error(), c.expected) << c.what;
    EXPECT_EQ(read_bytes(tree.path("target.md")), "precious") << c.what;
  }
}

TEST(Entries, MissingSourcesAnswerTheSystemText) {
  TempTree tree;
  const std::string missing = support::system_error_text(ENOENT);
  struct Case {
    const char* what;
    Status status;
    std::string expected;
  };
  const Case cases[] = {
      {"rename", rename_entry(tree.path("gone"), tree.path("new")), "moveFailed: " + missing},
      {"copy", copy_recursive(tree.path("gone"), tree.path("new")), "copyFailed: " + missing},
      {"create in a missing folder", create_empty_file(tree.path("no/x.md")), "createFailed: " + missing},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status.ok() ? "ok" : c.status.error(), c.expected) << c.what;
}

// A folder whose read fails part way cannot be listed: the tree, the copy and the raw listing fail
// instead of answering what was read before the error.
TEST(Listings, AReadFailingPartWayFailsTheListing) {
  struct Case {
    const char* what;
    std::function<std::string(const TempTree&)> run;  // "ok" or the error
    std::string expected;
  };
  auto outcome = [](const auto& result) { return result.ok() ? std::string("ok") : result.error(); };
  const std::string io_error = support::system_error_text(EIO);
  const Case cases[] = {
      {"the tree", [&](const TempTree& t) { return outcome(build_tree(t.root(), false)); },
       "folderReadFailed: " + io_error},
      {"a copy", [&](const TempTree& t) { return outcome(copy_recursive(t.path("docs"), t.path("copied"))); },
       "copyFailed: " + io_error},
      {"fs_list_dir", [&](const TempTree& t) { return outcome(fs::list_dir(t.path("docs"))); },
       "read_dir failed: " + io_error},
  };
  for (const Case& c : cases) {
    TempTree tree;
    for (int i = 0; i < 8; ++i) tree.file("docs/" + std::to_string(i) + ".md");
    test_util::fail_listing_of(tree.path("docs"), 4, EIO);
    const std::string got = c.run(tree);
    test_util::clear_system_faults();
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace app_lib::ruvo
