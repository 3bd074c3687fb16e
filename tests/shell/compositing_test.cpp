/*
 * Checks when compositing may run on the GPU: the device folder must list a render node and the
 * setting must not ask for software. The first test feeds made-up listings to the decision, and
 * the second reads such listings from a real folder.
 */
#include "shell/compositing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "temp_folder.hpp"

namespace app_lib::shell {
namespace {

TEST(Compositing, OnTheGpuOnlyWithARenderNodeMesaMayUse) {
  const struct {
    const char* name;
    std::vector<std::string> entries;
    std::optional<std::string_view> always_software;
    bool expected;
  } cases[] = {
      {"no device folder", {}, std::nullopt, false},
      {"a display card without a render node", {"card0", "by-path"}, std::nullopt, false},
      {"a render node", {"by-path", "card0", "renderD128"}, std::nullopt, true},
      {"a render node, software asked for", {"renderD128"}, "1", false},
      {"a render node, software asked for in words", {"renderD128"}, "TRUE", false},
      {"a render node, software turned off", {"renderD128"}, "0", true},
      {"a render node, software turned off in words", {"renderD128"}, "False", true},
      {"a render node, software turned off as no", {"renderD128"}, "n", true},
      {"no render node, software turned off", {"card0"}, "0", false},
  };
  // The setting can only take the GPU away: "0" with nothing but card0 is still false. Upper and
  // lower case both count, as "TRUE" and "False" show.
  for (const auto& c : cases) {
    EXPECT_EQ(gpu_compositing_available(c.entries, c.always_software), c.expected) << c.name;
  }
}

TEST(Compositing, ListsTheDeviceFolderAndNothingWhenItIsMissing) {
  const testing::TempFolder folder;
  // A missing folder gives an empty list, which the table above turns into no GPU.
  EXPECT_TRUE(drm_device_names(folder.file("dri")).empty());
  folder.write("renderD128", "");
  EXPECT_EQ(drm_device_names(folder.path()), std::vector<std::string>{"renderD128"});
}

}  // namespace
}  // namespace app_lib::shell
