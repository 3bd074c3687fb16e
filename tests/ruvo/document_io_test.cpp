/*
 * Runs document reads and saves against real temporary folders and compares each answer with an
 * exact text, "ok" or an error code followed by the system's message. The save tests are mostly
 * tables: a prepare callback builds the fixture in a fresh TempTree and answers the target path,
 * the loop saves to it, then the bytes, the inode and the folder's remaining names are checked. A
 * changed inode number means the save went through a rename, an unchanged one that it wrote in
 * place. Saves needing another user or a file-size limit go through run_unprivileged or
 * run_in_child and report back as an int.
 */
#include "ruvo/document_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
#include "ruvo/authorize.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::ruvo {
namespace {

using test_util::read_bytes;
using test_util::TempTree;

// Folds both sides of a result into one string, so a single comparison covers them. The "ok "
// prefix keeps content apart from errors: an empty file gives "ok ", and a document whose text
// looks like an error still starts with "ok ".
std::string outcome(const Result<std::string>& result) { return result.ok() ? "ok " + result.value() : result.error(); }

TEST(ReadDocument, LimitAndDecoding) {
  TempTree tree;
  const std::string at_limit(MAX_DOCUMENT_BYTES, 'a');
  struct Case {
    const char* what;
    std::string content;
    std::string expected;
  };
  // The literals are split after \xFF because a hex escape takes in every hex digit that follows,
  // and 'b' is one. In that case 0xFF is invalid alone and gives one U+FFFD, while E2 82 is the
  // start of a three-byte sequence cut off by the end of the file and gives one for the pair, not
  // two.
  const Case cases[] = {
      {"exactly the limit is read", at_limit, "ok " + at_limit},
      {"one byte over is refused", at_limit + "b", "tooLarge: 2097153 > 2097152 bytes"},
      {"invalid UTF-8 becomes U+FFFD",
       "a\xFF"
       "b\xE2\x82",
       "ok a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"a byte-order mark stays", "\xEF\xBB\xBFtitle", "ok \xEF\xBB\xBFtitle"},
      {"an empty file", "", "ok "},
  };
  for (const Case& c : cases) {
    std::string path = tree.file("doc.md", c.content);
    EXPECT_EQ(outcome(read_document(path)), c.expected) << c.what;
  }
  // Failures carry the system's text after the prefix. A folder can be opened read-only on Linux
  // and reports EISDIR only when read, so an error after a successful open has to reach the caller
  // too.
  EXPECT_EQ(outcome(read_document(tree.path("missing.md"))), "readFailed: " + support::system_error_text(ENOENT));
  EXPECT_EQ(outcome(read_document(tree.folder("folder.md"))), "readFailed: " + support::system_error_text(EISDIR));
}

TEST(ReadFileBytes, BinaryLimitAndRawBytes) {
  TempTree tree;
  struct Case {
    const char* what;
    std::uint64_t size;
    std::string expected_prefix;
  };
  const Case cases[] = {
      {"exactly the binary limit", MAX_BINARY_BYTES, "ok"},
      {"one byte over", MAX_BINARY_BYTES + 1, "tooLarge: 52428801 > 52428800 bytes"},
  };
  for (const Case& c : cases) {
    std::string path = tree.path("big.png");
    // Grows the file to its size without writing 50 MiB from here; the added bytes read as zeros.
    std::filesystem::resize_file(tree.file("big.png"), c.size);
    auto result = read_file_bytes(path, MAX_BINARY_BYTES);
    // "ok" only selects this branch, where the size is compared instead of a 50 MiB string; the
    // refused size is matched against the whole error text.
    if (c.expected_prefix == "ok") {
      ASSERT_TRUE(result.ok()) << c.what << ": " << result.error();
      EXPECT_EQ(result.value().size(), c.size) << c.what;
    } else {
      EXPECT_EQ(result.ok() ? "ok" : result.error(), c.expected_prefix) << c.what;
    }
  }
  // The explicit length of 10 is needed because the ninth byte is NUL, where a plain C string
  // would end after 8. The closing 0xFF must come back unchanged here, whereas read_document turns
  // it into U+FFFD.
  std::string raw("\x89PNG\r\n\x1A\n\0\xFF", 10);
  EXPECT_EQ(outcome(read_file_bytes(tree.file("raw.png", raw), MAX_BINARY_BYTES)), "ok " + raw);
}

// One save and what it should leave behind. An empty path from prepare means that the file system
// cannot hold the fixture, and the case is skipped.
struct WriteCase {
  const char* what;
  std::function<std::string(const TempTree&)> prepare;  // answers the target path
  std::string content;
  bool replaced;  // the file is a new inode (written by rename) rather than the old one
};

// Answers 0 when the path cannot be examined, which the callers take as "there was no file
// before".
ino_t inode_of(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(WriteDocument, WritesBytesExactlyAndReplacesOnlyWhereSafe) {
  // Two hard links are the reason for writing in place: a rename would give one name a new inode
  // and leave the other on the old text. Extended attributes do not force that, since they can be
  // copied to the new file before it takes the name.
  const WriteCase cases[] = {
      {"a new file", [](const TempTree& t) { return t.path("new.md"); }, "fresh\r\nno final newline", true},
      {"an existing file is replaced", [](const TempTree& t) { return t.file("old.md", "old old old"); }, "new", true},
      {"empty content leaves an empty file", [](const TempTree& t) { return t.file("e.md", "text"); }, "", true},
      {"a file with two hard links is written in place",
       [](const TempTree& t) {
         std::string path = t.file("linked.md", "before");
         link(path.c_str(), t.path("other-name.md").c_str());
         return path;
       },
       "after", false},
      {"a file with extended attributes is replaced, its attributes copied",
       [](const TempTree& t) {
         std::string path = t.file("tagged.md", "before");
         if (setxattr(path.c_str(), "user.ruvo-test", "1", 1, 0) != 0) return std::string();
         return path;
       },
       "after", true},
  };
  for (const WriteCase& c : cases) {
    TempTree tree;
    std::string path = c.prepare(tree);
    if (path.empty()) {
      std::cout << "skipped '" << c.what << "': the file system takes no user extended attributes\n";
      continue;
    }
    // Has to be read after prepare and before the save. While a temporary file and the old one
    // exist side by side their inode numbers differ, so a rename is sure to show.
    ino_t before = inode_of(path);
    ASSERT_TRUE(write_document(path, c.content).ok()) << c.what;
    EXPECT_EQ(read_bytes(path), c.content) << c.what;
    // A new file has no earlier inode to compare with, so its replaced flag goes unchecked.
    if (before != 0) {
      EXPECT_EQ(inode_of(path) != before, c.replaced) << c.what;
    }
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree.root())) {
      EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << c.what;
      ++entries;
    }
    // Guards the loop above, which would pass on an empty listing. The count is a lower bound
    // because the hard link case leaves two names.
    EXPECT_GE(entries, 1u) << c.what;
  }
}

TEST(WriteDocument, KeepsPermissionBitsAndGivesNewFilesTheDefault) {
  TempTree tree;
  std::string existing = tree.file("mode.md", "x");
  // chmod ignores the umask, so the file has exactly 0640. Under a umask of 022 a newly made file
  // would get 0644, and a save that forgot the old mode would show.
  chmod(existing.c_str(), 0640);
  ASSERT_TRUE(write_document(existing, "y").ok());
  struct stat status {};
  stat(existing.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // umask can only be read by setting it, so the second call puts the old value back at once. The
  // mask belongs to the whole process: a file created by another thread between the two calls
  // would get no masking. With 022 the new document is expected to have 0666 & ~022 = 0644.
  mode_t mask = umask(0);
  umask(mask);
  std::string created = tree.path("created.md");
  ASSERT_TRUE(write_document(created, "z").ok());
  stat(created.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
}

// Plain numbers suffice, as chown does not look ids up in the user or group database.
constexpr uid_t kNobody = 65534;
constexpr gid_t kStaff = 50;

struct FileFacts {
  ino_t inode = 0;
  gid_t group = 0;
};

// A failed stat gives zeros. Group 0 is also a real group, so only the inode tells a missing file
// from one that belongs to it.
FileFacts facts_of(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  return {status.st_ino, status.st_gid};
}

// Saves as the user who owns the fixture would: "nobody" for the unprivileged cases (CI runs as
// root, whom permission bits do not stop), this process otherwise.
struct SaveCase {
  const char* what;
  bool unprivileged;
  std::function<std::string(const TempTree&)> prepare;  // as root; answers the target path
  std::string expected;                                 // "ok" or the error
  bool content_changes;
  std::optional<gid_t> group_after;
  bool same_inode;  // written in place rather than by rename
};

TEST(WriteDocument, SavesWhereAndAsWritingInPlaceWould) {
  if (geteuid() != 0) GTEST_SKIP() << "the fixtures set owners and groups, which needs root";
  const std::string denied = "writeFailed: " + support::system_error_text(EACCES);
  // Answers its argument so that a fixture can be built and returned in one expression. It uses
  // EXPECT because gtest's ASSERT macros return without a value and do not compile in a lambda
  // that returns a string.
  auto owned_by_nobody = [](const std::string& path, mode_t mode) {
    EXPECT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  };
  // The 250-byte name is 247 'n' plus ".md". Linux file systems commonly stop at 255 bytes, so a
  // temporary name made by adding ".saving" to it would need 257 and fail.
  const SaveCase cases[] = {
      {"a read-only file in a writable folder is refused and kept", true,
       [&](const TempTree& t) {
         // Renaming needs write permission on the folder only, so a replacement would get past the
         // file's 0444. The expected EACCES shows that the file's own mode is respected as well.
         owned_by_nobody(t.folder("docs"), 0755);
         return owned_by_nobody(t.file("docs/locked.md", "original"), 0444);
       },
       denied, false, std::nullopt, true},
      {"a writable file in a read-only folder is written in place", true,
       [&](const TempTree& t) {
         std::string path = owned_by_nobody(t.file("docs/open.md", "original"), 0644);
         // The folder stays root's and loses its write bits, so "nobody" can create no temporary
         // file in it; the file itself is still writable, which leaves writing in place.
         chmod(t.path("docs").c_str(), 0555);
         return path;
       },
       "ok", true, std::nullopt, true},
      {"a file shared through its group keeps the group", false,
       [](const TempTree& t) {
         std::string path = t.file("shared.md", "original");
         // The save runs as root here, so a new file would normally start in the saver's group;
         // group 50 has to be handed over before or after the rename.
         chown(path.c_str(), 0, kStaff);
         chmod(path.c_str(), 0660);
         return path;
       },
       "ok", true, kStaff, false},
      {"a group the writer is not in is kept by writing in place", true,
       [&](const TempTree& t) {
         owned_by_nobody(t.folder("docs"), 0755);
         std::string path = owned_by_nobody(t.file("docs/group.md", "original"), 0660);
         // Only the group changes to 0, after the helper has set owner and mode. An unprivileged
         // owner cannot give a new file a group it does not belong to, so keeping the group rules
         // out the rename.
         chown(path.c_str(), kNobody, 0);
         return path;
       },
       "ok", true, 0, true},
      {"a name of 250 bytes", false,
       [](const TempTree& t) { return t.file(std::string(247, 'n') + ".md", "original"); }, "ok", true, std::nullopt,
       false},
      {"a folder that cannot be flushed after the rename still answers success", true,
       [&](const TempTree& t) {
         std::string path = owned_by_nobody(t.file("blind/doc.md", "original"), 0644);
         // Flushing a folder means opening it first, which takes the read permission that 0300
         // withholds. By then the new text is already under its name, so an error would report a
         // completed save as failed.
         owned_by_nobody(t.path("blind"), 0300);  // may add and rename entries, may not open itself
         return path;
       },
       "ok", true, std::nullopt, false},
  };
  for (const SaveCase& c : cases) {
    TempTree tree;
    const std::string path = c.prepare(tree);
    const FileFacts before = facts_of(path);
    // Only an int comes back from the unprivileged run, so the actual answer is compared and
    // printed in here, and the caller sees just 0 or 1.
    auto save = [&] {
      Status status = write_document(path, "saved");
      std::string got = status.ok() ? "ok" : status.error();
      if (got == c.expected) return 0;
      std::cerr << c.what << ": answered " << got << "\n";
      return 1;
    };
    // Both branches yield an optional int; an empty one means that the switch of user failed,
    // which is kept apart from a wrong answer.
    const std::optional<int> outcome = c.unprivileged ? test_util::run_unprivileged(save) : std::optional(save());
    ASSERT_TRUE(outcome.has_value()) << c.what << ": could not drop to nobody";
    EXPECT_EQ(*outcome, 0) << c.what << ": expected " << c.expected;
    EXPECT_EQ(read_bytes(path), c.content_changes ? "saved" : "original") << c.what;
    const FileFacts after = facts_of(path);
    if (c.group_after) {
      EXPECT_EQ(after.group, *c.group_after) << c.what;
    }
    EXPECT_EQ(after.inode == before.inode, c.same_inode) << c.what;
    chmod(std::filesystem::path(path).parent_path().c_str(), 0755);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << c.what;
    }
  }
}

TEST(WriteDocument, FailuresAnswerWriteFailedAndNeverBlock) {
  TempTree tree;
  std::string fifo = tree.path("pipe.md");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string path;
    int error_number;
  };
  // Opening a FIFO for writing waits until a reader appears, unless the open is non-blocking,
  // which fails with ENXIO instead. A save that opened it the ordinary way would hang this test
  // rather than fail it.
  const Case cases[] = {
      {"a FIFO without a reader", fifo, ENXIO},
      {"a missing folder", tree.path("no/such.md"), ENOENT},
  };
  for (const Case& c : cases) {
    Status status = write_document(c.path, "text");
    EXPECT_EQ(status.ok() ? "ok" : status.error(), "writeFailed: " + support::system_error_text(c.error_number))
        << c.what;
  }
}

TEST(WriteDocument, AFailedWriteLeavesTheOriginalIntact) {
  // A file-size limit makes the write of the temporary file fail part way, as a full disk would.
  TempTree tree;
  std::string path = tree.file("keep.md", "original");
  // The limit and the ignored signal last for the life of a process, so they are set in a child.
  // Its codes are 1 for a wrong answer, 2 for a changed original and 3 for a limit that could not
  // be set.
  auto outcome = test_util::run_in_child([&] {
    struct rlimit limit {
      4, 4
    };
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns EFBIG. Of the 29 bytes saved here, 4 fit and the next
    // write fails.
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    Status status = write_document(path, "a longer text than four bytes");
    if (status.ok() || status.error() != "writeFailed: " + support::system_error_text(EFBIG)) return 1;
    return read_bytes(path) == "original" ? 0 : 2;
  });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, 0);
  for (const auto& entry : std::filesystem::directory_iterator(tree.root())) {
    EXPECT_EQ(entry.path().filename().string(), "keep.md") << "the temporary file is removed";
  }
}

// A 100-byte document saved with 5,000 bytes under a file-size limit of 1,000 bytes, which stands for
// a disk that fills during the save: whatever way the save takes, the old text is still on disk.
struct FullDiskCase {
  const char* what;
  bool unprivileged;
  std::function<std::string(const TempTree&)> prepare;  // as root; answers the target path
  bool same_inode;                                      // after a save that fits: written in place
  const char* attribute;                                // an extended attribute the save keeps, or null
};

// The bytes of an access ACL granting user `uid` read access beside the owner, group and other bits.
std::string access_acl_granting(uid_t uid) {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  const std::uint32_t version = 2;
  // The order matters, since the kernel rejects an ACL whose entries are not in ascending tag
  // order, and one that names a user but has no mask entry, here 0x10.
  const Entry entries[] = {
      {0x01, 6, 0xFFFFFFFF}, {0x02, 4, uid}, {0x04, 4, 0xFFFFFFFF}, {0x10, 4, 0xFFFFFFFF}, {0x20, 4, 0xFFFFFFFF}};
  std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return bytes;
}

TEST(WriteDocument, AFullDiskKeepsTheOldTextWhicheverWayTheSaveTakes) {
  if (geteuid() != 0) GTEST_SKIP() << "the fixtures set owners and groups, which needs root";
  const std::string old_text(100, 'o');
  // The sizes straddle the limit of 1,000: the 100 old bytes fit, the 5,000 new ones do not.
  // Truncating the file and writing until the error would leave 1,000 'n' and no old text.
  const std::string new_text(5000, 'n');
  auto owned_by_nobody = [](const std::string& path, mode_t mode) {
    EXPECT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  };
  const FullDiskCase cases[] = {
      {"a plain file, replaced by rename", false, [&](const TempTree& t) { return t.file("plain.md", old_text); },
       false, nullptr},
      {"a file with a second hard link", false,
       [&](const TempTree& t) {
         std::string path = t.file("linked.md", old_text);
         link(path.c_str(), t.path("other-name.md").c_str());
         return path;
       },
       true, nullptr},
      {"a file with a user attribute keeps it and is replaced by rename", false,
       [&](const TempTree& t) {
         std::string path = t.file("tagged.md", old_text);
         setxattr(path.c_str(), "user.ruvo-test", "1", 1, 0);
         return path;
       },
       false, "user.ruvo-test"},
      {"a file with an access ACL keeps it and is replaced by rename", false,
       [&](const TempTree& t) {
         std::string path = t.file("acl.md", old_text);
         const std::string acl = access_acl_granting(kNobody);
         setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0);
         return path;
       },
       false, "system.posix_acl_access"},
      {"a file of another owner", false,
       [&](const TempTree& t) { return owned_by_nobody(t.file("foreign.md", old_text), 0666); }, true, nullptr},
      {"a file in a folder the user cannot write", true,
       [&](const TempTree& t) { return owned_by_nobody(t.file("docs/open.md", old_text), 0644); }, true, nullptr},
      {"a file whose group the user cannot give", true,
       [&](const TempTree& t) {
         owned_by_nobody(t.folder("docs"), 0755);
         std::string path = owned_by_nobody(t.file("docs/group.md", old_text), 0660);
         chown(path.c_str(), kNobody, 0);
         return path;
       },
       true, nullptr},
  };
  for (const FullDiskCase& c : cases) {
    TempTree tree;
    const std::string path = c.prepare(tree);
    // The fixtures ignore the result of setxattr, so this call finds out whether the attribute was
    // stored. With a null buffer and size 0, getxattr only answers the length, or a negative value
    // if there is none.
    if (c.attribute != nullptr && getxattr(path.c_str(), c.attribute, nullptr, 0) < 0) {
      std::cout << "skipped '" << c.what << "': the file system takes no such attribute\n";
      continue;
    }
    const ino_t before = inode_of(path);
    // Makes the body for a child process. full is captured by value because it is a parameter of
    // this outer lambda, gone by the time the body runs; path and new_text live on in the test.
    auto save = [&](bool full) {
      return [&, full] {
        if (full) {
          signal(SIGXFSZ, SIG_IGN);
          struct rlimit limit {
            1000, 1000
          };
          if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        }
        Status status = write_document(path, new_text);
        if (!full) return status.ok() ? 0 : 1;
        return !status.ok() && status.error() == "writeFailed: " + support::system_error_text(EFBIG) ? 0 : 1;
      };
    };
    auto run = [&](const std::function<int()>& body) {
      return c.unprivileged ? test_util::run_unprivileged(body) : test_util::run_in_child(body);
    };
    // Each save gets its own child, so the limit of the first cannot reach the second. The failed
    // save must leave even the inode alone, which is why one value of before serves both
    // comparisons.
    EXPECT_EQ(run(save(true)), std::optional(0)) << c.what << ": the save on a full disk fails";
    EXPECT_EQ(read_bytes(path), old_text) << c.what << ": the old text survives";
    EXPECT_EQ(inode_of(path), before) << c.what;
    EXPECT_EQ(run(save(false)), std::optional(0)) << c.what << ": the save that fits";
    EXPECT_EQ(read_bytes(path), new_text) << c.what;
    EXPECT_EQ(inode_of(path) == before, c.same_inode) << c.what;
    if (c.attribute != nullptr) {
      EXPECT_GE(getxattr(path.c_str(), c.attribute, nullptr, 0), 0) << c.what << ": the attribute is kept";
    }
    // Recursive, because some cases keep their document in docs/ and a temporary file would be
    // left there, not in the root.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root())) {
      EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << c.what;
    }
  }
}

// Temporary files a killed save left behind are removed by the next save into their folder, unless
// a save running now holds one; nothing else in the folder, and no other folder, is touched.
TEST(WriteDocument, RemovesTheLeftoversOfKilledSavesThatNobodyHolds) {
  TempTree tree;
  // This name and the held one have 12 characters between ".ruvo-" and ".saving"; the one that
  // must be spared for its form has 5.
  const std::string left = tree.file(".ruvo-0123456789ab.saving", "left by a killed save");
  const std::string held = tree.file(".ruvo-heldheldheld.saving", "being written");
  const std::string unlike = tree.file(".ruvo-short.saving", "not of this naming");
  const std::string elsewhere = tree.file("sub/.ruvo-0123456789ab.saving", "another folder");
  // An flock belongs to the open file description, not to the process, so a save that opens the
  // same file again meets the lock even within this process. holder has to stay open until the
  // save is over.
  support::UniqueFd holder(open(held.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(holder.get(), LOCK_EX), 0);
  ASSERT_TRUE(write_document(tree.path("doc.md"), "saved").ok());
  EXPECT_FALSE(std::filesystem::exists(left));
  for (const std::string& kept : {held, unlike, elsewhere}) EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
  EXPECT_EQ(read_bytes(tree.path("doc.md")), "saved");
}

// Between the check of a path (authorize_path) and its use, a folder on the way is swapped for a link to a folder
// outside: every file operation refuses instead of reaching outside.
TEST(WriteDocument, AFolderSwappedForALinkAfterTheCheckIsNeverFollowed) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string& inside)> run;  // "ok" or the error
  };
  auto status_text = [](const Status& s) { return s.ok() ? std::string("ok") : s.error(); };
  const Case cases[] = {
      {"a save over a file", [&](const std::string& in) { return status_text(write_document(in + "/a.md", "x")); }},
      {"a save of a new file", [&](const std::string& in) { return status_text(write_document(in + "/new.md", "x")); }},
      {"a read", [](const std::string& in) { return outcome(read_document(in + "/a.md")); }},
      {"a byte read", [](const std::string& in) { return outcome(read_file_bytes(in + "/a.md", 100)); }},
  };
  const std::string loop = support::system_error_text(ELOOP);
  for (const Case& c : cases) {
    TempTree tree;
    tree.file("root/sub/a.md", "inside");
    tree.file("outside/a.md", "outside");
    const std::string inside = tree.path("root/sub");
    for (const char* name : {"/a.md", "/new.md"}) {
      // Both paths must pass the check while the folder is real, including new.md, which does not
      // exist yet. The later refusal is then due to the file operation itself.
      EXPECT_EQ(outcome(authorize_path(inside + name, tree.path("root"), std::nullopt)), "ok " + inside + name);
    }
    std::filesystem::rename(inside, tree.path("root/sub-was"));
    // From here root/sub/a.md leads to outside/a.md, which exists, so an operation following the
    // link would succeed and be noticed. The link is a folder in the middle of the path, where
    // O_NOFOLLOW on the whole path would not help, as it covers the last component only.
    tree.link("root/sub", tree.path("outside"));
    const std::string got = c.run(inside);
    // Only the system text is looked for, because reads and saves put different prefixes before
    // it.
    EXPECT_NE(got.find(loop), std::string::npos) << c.what << ": " << got;
    EXPECT_EQ(read_bytes(tree.path("outside/a.md")), "outside") << c.what;
    EXPECT_FALSE(std::filesystem::exists(tree.path("outside/new.md"))) << c.what;
  }
}

}  // namespace
}  // namespace app_lib::ruvo
