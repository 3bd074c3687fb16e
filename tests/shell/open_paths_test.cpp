/*
 * Checks how launch arguments and file URLs become absolute paths. Relative arguments are resolved
 * against the working folder passed in, file URLs are converted and other URLs are skipped. The
 * last test uses real folders and a symbolic link, because there the meaning of ".." depends on
 * the file system.
 */
#include "lib/open_paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace app_lib {
namespace {

// Escapes are decoded before dot segments are resolved, so "/home/ada/%2E%2e/x.md" becomes
// "/home/x.md". The byte FF is not valid UTF-8 and is replaced by U+FFFD, the bytes EF BF BD. Only
// an empty host or localhost in either case counts as local; another host gives nullopt.
TEST(OpenPaths, FileUrls) {
  const struct {
    const char* name;
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"no host", "file:///home/ada/notes.md", "/home/ada/notes.md"},
      {"localhost", "file://localhost/home/ada/notes.md", "/home/ada/notes.md"},
      {"localhost in capitals", "file://LOCALHOST/x.md", "/x.md"},
      {"another host", "file://server/share/x.md", std::nullopt},
      {"escaped blank", "file:///tmp/my%20notes.md", "/tmp/my notes.md"},
      {"query and fragment dropped", "file:///tmp/a.md?x=1#top", "/tmp/a.md"},
      {"invalid UTF-8 replaced", "file:///tmp/%FF.md", "/tmp/\xEF\xBF\xBD.md"},
      {"valid UTF-8 kept", "file:///tmp/%C3%A9.md", "/tmp/\xC3\xA9.md"},
      {"no hierarchical path", "file:notes.md", std::nullopt},
      {"a path and no authority", "file:/home/ada/notes.md", "/home/ada/notes.md"},
      {"no authority, dot segments resolved", "file:/home/ada/../x%20y.md", "/home/x y.md"},
      {"not a file URL", "https://example.invalid/a.md", std::nullopt},
      {"dot segments resolved", "file:///home/ada/./docs/../notes.md", "/home/ada/notes.md"},
      {"escaped dot segments resolved", "file:///home/ada/%2E%2e/x.md", "/home/x.md"},
      {"dot segments stop at the root", "file:///../../x.md", "/x.md"},
      {"a final dot segment leaves the folder", "file:///home/ada/docs/..", "/home/ada/"},
      {"names with dots kept", "file:///tmp/..b/.a.md", "/tmp/..b/.a.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_url_to_path(c.url), c.path) << c.name;
}

// The working folder is "/work/dir" in each row, so "../notes.md" becomes "/work/notes.md".
// Skipped arguments leave no gap: a web URL followed by "/tmp/c.md" gives a single path.
TEST(OpenPaths, LaunchArguments) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> paths;
  } cases[] = {
      {"relative path made absolute", {"notes.md"}, {"/work/dir/notes.md"}},
      {"absolute path kept", {"/tmp/a.md"}, {"/tmp/a.md"}},
      {"file URL converted", {"file:///tmp/b.md"}, {"/tmp/b.md"}},
      {"other URLs skipped", {"https://example.invalid/x", "/tmp/c.md"}, {"/tmp/c.md"}},
      {"order kept", {"b.md", "a.md"}, {"/work/dir/b.md", "/work/dir/a.md"}},
      {"empty argument skipped", {""}, {}},
      {"relative path into the parent folder", {"../notes.md"}, {"/work/notes.md"}},
      {"dot components dropped", {"./a/./b.md"}, {"/work/dir/a/b.md"}},
      {"absolute path with dot components", {"/tmp//x/../a.md"}, {"/tmp/a.md"}},
      {"parent of the root is the root", {"/../a.md"}, {"/a.md"}},
  };
  for (const auto& c : cases) EXPECT_EQ(open_paths_from_arguments(c.arguments, "/work/dir"), c.paths) << c.name;
}

// A folder reached through a symbolic link: ".." is the parent the file system gives, as for any
// other program started there, not the link's own folder.
TEST(OpenPaths, ParentOfAFolderReachedThroughALink) {
  shell::testing::TempFolder root;
  std::filesystem::create_directories(root.file("real/inner"));
  std::filesystem::create_directories(root.file("elsewhere"));
  std::filesystem::create_directory_symlink(root.file("real/inner"), root.file("elsewhere/link"));
  // Both candidate folders hold an x.md, so either reading of ".." leads to a file that exists,
  // and only the expected path tells them apart.
  root.write("real/x.md", "the file the shell opens\n");
  root.write("elsewhere/x.md", "another file\n");
  // The link points to real/inner, so its parent on disk is real, while removing the last name
  // from the text would give elsewhere.
  const std::string logical = root.file("elsewhere/link");
  // The folders no/such do not exist, so the file system cannot answer for them and each ".."
  // cancels the name before it. Without a ".." the link stays in the path and is not replaced by
  // its target.
  const struct {
    const char* name;
    std::string argument;
    std::string path;
  } cases[] = {
      {"parent of the working folder", "../x.md", root.file("real/x.md")},
      {"through the link inside an argument", root.file("elsewhere/link/../x.md"), root.file("real/x.md")},
      {"no parent: the link's path kept", "y.md", logical + "/y.md"},
      {"missing folders before the parent dropped as text", "no/such/../../x.md", logical + "/x.md"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open_paths_from_arguments({c.argument}, logical), std::vector<std::string>{c.path}) << c.name;
  }
}

}  // namespace
}  // namespace app_lib
