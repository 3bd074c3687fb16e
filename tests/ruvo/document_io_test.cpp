#include "ruvo/document_io.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/system_error.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::ruvo {
namespace {

using test_util::read_bytes;
using test_util::TempTree;

std::string outcome(const Result<std::string>& result) { return result.ok() ? "ok " + result.value() : result.error(); }

TEST(ReadDocument, LimitAndDecoding) {
  TempTree tree;
  const std::string at_limit(MAX_DOCUMENT_BYTES, 'a');
  struct Case {
    const char* what;
    std::string content;
    std::string expected;
  };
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
    std::filesystem::resize_file(tree.file("big.png"), c.size);
    auto result = read_file_bytes(path, MAX_BINARY_BYTES);
    if (c.expected_prefix == "ok") {
      ASSERT_TRUE(result.ok()) << c.what << ": " << result.error();
      EXPECT_EQ(result.value().size(), c.size) << c.what;
    } else {
      EXPECT_EQ(result.ok() ? "ok" : result.error(), c.expected_prefix) << c.what;
    }
  }
  std::string raw("\x89PNG\r\n\x1A\n\0\xFF", 10);
  EXPECT_EQ(outcome(read_file_bytes(tree.file("raw.png", raw), MAX_BINARY_BYTES)), "ok " + raw);
}

struct WriteCase {
  const char* what;
  std::function<std::string(const TempTree&)> prepare;  // answers the target path
  std::string content;
  bool replaced;  // the file is a new inode (written by rename) rather than the old one
};

ino_t inode_of(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(WriteDocument, WritesBytesExactlyAndReplacesOnlyWhereSafe) {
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
      {"a file with extended attributes is written in place",
       [](const TempTree& t) {
         std::string path = t.file("tagged.md", "before");
         if (setxattr(path.c_str(), "user.ruvo-test", "1", 1, 0) != 0) return std::string();
         return path;
       },
       "after", false},
  };
  for (const WriteCase& c : cases) {
    TempTree tree;
    std::string path = c.prepare(tree);
    if (path.empty()) {
      std::cout << "skipped '" << c.what << "': the file system takes no user extended attributes\n";
      continue;
    }
    ino_t before = inode_of(path);
    ASSERT_TRUE(write_document(path, c.content).ok()) << c.what;
    EXPECT_EQ(read_bytes(path), c.content) << c.what;
    if (before != 0) {
      EXPECT_EQ(inode_of(path) != before, c.replaced) << c.what;
    }
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree.root())) {
      EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << c.what;
      ++entries;
    }
    EXPECT_GE(entries, 1u) << c.what;
  }
}

TEST(WriteDocument, KeepsPermissionBitsAndGivesNewFilesTheDefault) {
  TempTree tree;
  std::string existing = tree.file("mode.md", "x");
  chmod(existing.c_str(), 0640);
  ASSERT_TRUE(write_document(existing, "y").ok());
  struct stat status {};
  stat(existing.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  mode_t mask = umask(0);
  umask(mask);
  std::string created = tree.path("created.md");
  ASSERT_TRUE(write_document(created, "z").ok());
  stat(created.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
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
  auto outcome = test_util::run_in_child([&] {
    struct rlimit limit {
      4, 4
    };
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

}  // namespace
}  // namespace app_lib::ruvo
