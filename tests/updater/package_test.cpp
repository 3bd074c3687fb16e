/*
 * Feeds archives from `make_archive` to `unpack_executable`, which must return the bytes of a
 * single regular file named `ruvo` or fail with an exact message. One test covers the accepted
 * package, a table covers packages with the wrong name, type, count, format or size, and the last
 * test cuts a large valid package short.
 */
#include "updater/package.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace app_lib::updater {
namespace {

using testing::make_archive;
using testing::Member;

const std::string kExecutable = "#!/bin/sh\necho new\n";

TEST(Package, UnpacksTheOneExecutable) {
  const auto bytes = unpack_executable(make_archive({{"ruvo", kExecutable}}), 1024);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(bytes.value(), kExecutable);
}

TEST(Package, RefusesEverythingElse) {
  // Valid as a whole, so the case that keeps only its first half fails because of the cut alone.
  const std::string good = make_archive({{"ruvo", kExecutable}});
  // The order of members decides the message: a foreign member in first place is "something else",
  // while anything after a good `ruvo`, even a second `ruvo`, is "more than the one file". Names
  // are compared exactly, so "./ruvo" is refused too. The limit applies to the unpacked content:
  // 2048 bytes against the 1024 passed below.
  const struct {
    const char* name;
    std::string package;
    const char* error;
  } cases[] = {
      {"other name", make_archive({{"ruvo-old", kExecutable}}),
       "the update package holds something else than the one file `ruvo`"},
      {"in a folder", make_archive({{"bin/ruvo", kExecutable}}),
       "the update package holds something else than the one file `ruvo`"},
      {"dot path", make_archive({{"./ruvo", kExecutable}}),
       "the update package holds something else than the one file `ruvo`"},
      {"climbing path", make_archive({{"../ruvo", kExecutable}}),
       "the update package holds something else than the one file `ruvo`"},
      {"absolute path", make_archive({{"/usr/bin/ruvo", kExecutable}}),
       "the update package holds something else than the one file `ruvo`"},
      {"symbolic link", make_archive({{"ruvo", "", AE_IFLNK, "/bin/sh"}}),
       "the update package holds a `ruvo` that is not a regular file"},
      {"hard link", make_archive({{"ruvo", "", AE_IFREG, "/bin/sh", true}}),
       "the update package holds a `ruvo` that is not a regular file"},
      {"folder", make_archive({{"ruvo", "", AE_IFDIR}}),
       "the update package holds something else than the one file `ruvo`"},
      {"character device", make_archive({{"ruvo", "", AE_IFCHR}}),
       "the update package holds a `ruvo` that is not a regular file"},
      {"extra member", make_archive({{"ruvo", kExecutable}, {"README", "x"}}),
       "the update package holds more than the one file `ruvo`"},
      {"second ruvo", make_archive({{"ruvo", kExecutable}, {"ruvo", "other"}}),
       "the update package holds more than the one file `ruvo`"},
      {"other member first", make_archive({{"README", "x"}, {"ruvo", kExecutable}}),
       "the update package holds something else than the one file `ruvo`"},
      {"not compressed", make_archive({{"ruvo", kExecutable}}, false), "the update package is not gzip-compressed"},
      {"cut in its header", good.substr(0, good.size() / 2),
       "the update package is not a gzip-compressed tar archive"},
      {"not an archive", "hello, world", "the update package is not a gzip-compressed tar archive"},
      {"empty", "", "the update package is not a gzip-compressed tar archive"},
      {"empty executable", make_archive({{"ruvo", ""}}), "the update package holds an empty `ruvo`"},
      {"over the size limit", make_archive({{"ruvo", std::string(2048, 'x')}}),
       "the update package unpacks to more than the size limit"},
  };
  for (const auto& c : cases) {
    const auto bytes = unpack_executable(c.package, 1024);
    // Stops at the first package that is wrongly accepted, since there would be no error to
    // compare.
    ASSERT_FALSE(bytes.ok()) << c.name;
    EXPECT_EQ(bytes.error(), c.error) << c.name;
  }
}

TEST(Package, TruncatedInsideTheExecutable) {
  std::string content;
  std::uint32_t state = 12345;
  // A fixed generator gives the same bytes on each run; the unsigned state wraps at 32 bits, and
  // the first byte is 0xD3. The top eight bits are taken because the low bits of such a generator
  // repeat quickly. Content this irregular hardly compresses, so a cut at half the package falls
  // inside the file's data, after its header.
  for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>((state = state * 1103515245u + 12345u) >> 24));
  const std::string whole = make_archive({{"ruvo", content}});
  // The uncut package must pass first, which shows that the limit of 1048576 bytes leaves room for
  // the 200000 and that the failures below come from the cuts.
  ASSERT_TRUE(unpack_executable(whole, 1u << 20).ok());
  // With only 30 bytes missing, nearly all of the archive can still be decoded, yet a partial
  // result must not be returned as a success.
  for (const std::size_t keep : {whole.size() / 2, whole.size() - 30}) {
    const auto bytes = unpack_executable(whole.substr(0, keep), 1u << 20);
    ASSERT_FALSE(bytes.ok()) << keep;
    EXPECT_EQ(bytes.error(), "the update package is damaged or truncated") << keep;
  }
}

}  // namespace
}  // namespace app_lib::updater
