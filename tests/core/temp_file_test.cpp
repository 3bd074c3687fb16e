#include "core/temp_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <filesystem>
#include <string>

#include "support_util/temp_tree.hpp"

namespace app_lib::support {
namespace {

// Every write that renames a temporary file over its target (documents and the shell's stored
// files) makes it here: the new file stays locked while it is held, and the leftovers of killed
// writes in the same folder go unless someone holds them.
TEST(TempFile, LockedWhileHeldAndLeftoversOfThisNamingRemoved) {
  test_util::TempTree tree;
  const std::string left = tree.file(".ruvo-leftleftleft.saving", "left by a killed write");
  const std::string held = tree.file(".ruvo-heldheldheld.saving", "being written");
  const std::string other = tree.file("sub/.ruvo-leftleftleft.saving", "another folder");
  UniqueFd holder(open(held.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(holder.get(), LOCK_EX), 0);
  TempFile temp = create_temp_beside(tree.path("settings.json"), 0644);
  ASSERT_TRUE(temp.fd.valid());
  EXPECT_TRUE(is_temp_name(temp.name)) << temp.name;
  EXPECT_EQ(temp.path, tree.path(temp.name));
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(held));
  EXPECT_TRUE(std::filesystem::exists(other));
  UniqueFd prober(open(temp.path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_NE(flock(prober.get(), LOCK_EX | LOCK_NB), 0) << "the new file is locked while held";
  TempFile second = create_temp_beside(tree.path("settings.json"), 0644);
  EXPECT_TRUE(std::filesystem::exists(temp.path)) << "a held file is no leftover";
  for (const char* name : {".ruvo-0123456789ab.saving", ".ruvo-0123456789AB.saving", ".ruvo-0123.saving",
                           "ruvo-0123456789ab.saving", ".ruvo-0123456789ab.saved"}) {
    EXPECT_EQ(is_temp_name(name), name == std::string(".ruvo-0123456789ab.saving")) << name;
  }
}

}  // namespace
}  // namespace app_lib::support
