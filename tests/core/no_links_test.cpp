/*
 * Runs one table of opens through open_without_links and open_by_components, each case on a tree
 * of its own, and compares the resulting error with the one the table names. Both errors go
 * through system_error_text, so a mismatch is shown in words.
 */
#include "core/no_links.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/system_error.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::support {
namespace {

// Both ways of opening (openat2, and the walk for kernels without it) refuse every link on the way
// and at the end, and open or create what has none.
TEST(OpenWithoutLinks, RefusesEveryLinkOnTheWay) {
  using Open = std::function<UniqueFd(const std::string&, int, mode_t)>;
  const std::pair<const char*, Open> ways[] = {{"openat2", open_without_links}, {"component walk", open_by_components}};
  struct Case {
    const char* what;
    const char* path;
    int flags;
    int error;  // 0: opens
  };
  const Case cases[] = {
      {"a plain file", "real/a.md", O_RDONLY, 0},
      {"a folder", "real", O_PATH | O_DIRECTORY, 0},
      {"a new file", "real/new.md", O_WRONLY | O_CREAT | O_EXCL, 0},
      {"a linked folder on the way", "linked/a.md", O_RDONLY, ELOOP},
      {"a new file in a linked folder", "linked/other.md", O_WRONLY | O_CREAT | O_EXCL, ELOOP},
      {"a link at the end", "real/link.md", O_RDONLY, ELOOP},
      {"a linked folder at the end", "linked", O_PATH | O_DIRECTORY, ELOOP},
      {"a file on the way", "real/a.md/x", O_RDONLY, ENOTDIR},
      {"a missing file", "real/none.md", O_RDONLY, ENOENT},
  };
  for (const auto& [way, open] : ways) {
    for (const Case& c : cases) {
      // A new tree for each case and each way: real/new.md is opened with O_EXCL, so the second
      // way would get EEXIST from the file the first one made.
      test_util::TempTree tree;
      tree.file("real/a.md", "a");
      tree.link("real/link.md", tree.path("real/a.md"));
      tree.link("linked", tree.path("real"));
      errno = 0;
      UniqueFd fd = open(tree.path(c.path), c.flags, 0644);
      // errno counts only when the open failed, and it is read before any other call can change
      // it.
      const int error = fd.valid() ? 0 : errno;
      EXPECT_EQ(system_error_text(error), system_error_text(c.error)) << way << ": " << c.what;
      // Had the link been followed, linked/other.md would have appeared as real/other.md, even if
      // an error was reported afterwards.
      EXPECT_FALSE(std::filesystem::exists(tree.path("real/other.md"))) << way << ": " << c.what;
    }
  }
}

}  // namespace
}  // namespace app_lib::support
