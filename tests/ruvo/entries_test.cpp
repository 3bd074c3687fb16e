/*
 * Exercises creating, renaming and copying of files and folders, together with the listings they
 * are shown by, in temporary trees. Each answer is compared with the system's error text, and the
 * disk is then examined, since a correct error does not prove that nothing was changed. Listing
 * errors are injected: the fault is armed before the operation and cleared right after it. The
 * last test swaps a folder for a link before running the operation, so the refusal has to come
 * from the operation itself.
 */
#include "ruvo/entries.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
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
  // The plain system calls differ here: mkdir fails on an existing name by itself, but rename
  // silently replaces a file and an open with O_CREAT alone accepts one. The expected EEXIST
  // therefore needs an exclusive form of those calls, as a separate check beforehand would leave a
  // gap.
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
    // Catches an operation that truncates or replaces the target and only then reports the error.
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
  // The operations run while the table is being filled, all in one tree. That works because each
  // must fail: a rename that made "new" would change the outcome of the copy after it.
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
  // Generic because the three operations answer different result types, of which only success or
  // the error text matters here.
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
    // Eight files and a failure at 4 put the error inside the listing, after some names have been
    // read. The tree case starts at the root, so there an error in a subfolder has to fail the
    // whole answer.
    test_util::fail_listing_of(tree.path("docs"), 4, EIO);
    const std::string got = c.run(tree);
    // Cleared before the comparison, so that the fault cannot reach the next case or other code
    // that lists folders.
    test_util::clear_system_faults();
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// A copy keeps a sparse file's holes: only the data is written, at the same places.
TEST(Entries, ACopyKeepsTheHolesOfASparseFile) {
  TempTree tree;
  const std::string source = tree.path("sparse.pdf");
  // 1 GiB, typed as off_t so that doubling it to 2,147,483,648 does not overflow a 32-bit int.
  const off_t gap = off_t{1} << 30;
  {
    support::UniqueFd fd(open(source.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_EQ(pwrite(fd.get(), "head", 4, 0), 4);
    ASSERT_EQ(pwrite(fd.get(), "middle", 6, gap), 6);
    // Extends the file to 2 GiB with no data at the end. A copy that goes from one piece of data
    // to the next never writes there and has to set the final size separately.
    ASSERT_EQ(ftruncate(fd.get(), 2 * gap), 0);  // ends in a hole
  }
  ASSERT_TRUE(copy_recursive(source, tree.path("copy.pdf")).ok());
  struct stat copied {};
  ASSERT_EQ(stat(tree.path("copy.pdf").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_size, 2 * gap);
  // st_blocks counts units of 512 bytes whatever the file system's block size. The bound of 1 MiB
  // leaves room for whole blocks around the two small pieces, yet is far below the 2 GiB of a copy
  // with its holes filled in.
  EXPECT_LT(copied.st_blocks * 512, 1 << 20) << "bytes allocated to a copy of 10 data bytes";
  support::UniqueFd in(open(tree.path("copy.pdf").c_str(), O_RDONLY | O_CLOEXEC));
  char bytes[6] = {};
  ASSERT_EQ(pread(in.get(), bytes, 4, 0), 4);
  EXPECT_EQ(std::string(bytes, 4), "head");
  ASSERT_EQ(pread(in.get(), bytes, 6, gap), 6);
  EXPECT_EQ(std::string(bytes, 6), "middle");
  // The six bytes just before "middle" lie in the hole and must read as zeros, which shows that
  // the data was not written too early.
  ASSERT_EQ(pread(in.get(), bytes, 6, gap - 6), 6);
  EXPECT_EQ(std::string(bytes, 6), std::string(6, '\0'));
}

// Between the check of a path and the entry operation, a folder on the way is swapped for a link to a
// folder outside: nothing is made, moved or copied there.
TEST(Entries, AFolderSwappedForALinkAfterTheCheckIsNeverFollowed) {
  struct Case {
    const char* what;
    std::function<Status(const TempTree&, const std::string& inside)> run;
  };
  const Case cases[] = {
      {"create a file", [](const TempTree&, const std::string& in) { return create_empty_file(in + "/new.md"); }},
      {"create a folder", [](const TempTree&, const std::string& in) { return create_folder(in + "/new.md"); }},
      {"move into it",
       [](const TempTree& t, const std::string& in) { return rename_entry(t.file("root/m.md", "m"), in + "/new.md"); }},
      {"copy into it", [](const TempTree& t,
                          const std::string& in) { return copy_recursive(t.file("root/c.md", "c"), in + "/new.md"); }},
      {"copy out of it",
       [](const TempTree& t, const std::string& in) { return copy_recursive(in + "/a.md", t.path("root/new.md")); }},
  };
  const std::string loop = support::system_error_text(ELOOP);
  for (const Case& c : cases) {
    TempTree tree;
    tree.file("root/sub/a.md", "inside");
    tree.file("outside/a.md", "outside");
    const std::string inside = tree.path("root/sub");
    // The real folder is moved aside, not deleted, to free its name for the link; the path in
    // inside stays the same and now leads outside.
    std::filesystem::rename(inside, tree.path("root/sub-was"));
    tree.link("root/sub", tree.path("outside"));
    Status status = c.run(tree, inside);
    const std::string got = status.ok() ? "ok" : status.error();
    EXPECT_NE(got.find(loop), std::string::npos) << c.what << ": " << got;
    EXPECT_FALSE(std::filesystem::exists(tree.path("outside/new.md"))) << c.what;
    // Both possible targets are checked in every case, as an operation may answer ELOOP and still
    // have left a file behind.
    EXPECT_FALSE(std::filesystem::exists(tree.path("root/new.md"))) << c.what;
  }
}

}  // namespace
}  // namespace app_lib::ruvo
