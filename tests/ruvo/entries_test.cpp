#include "ruvo/entries.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/system_error.hpp"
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

}  // namespace
}  // namespace app_lib::ruvo
