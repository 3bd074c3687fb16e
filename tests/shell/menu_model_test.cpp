// The menu's pure side: accelerators in GTK's notation, what a Linux bar shows, and the handles of
// menus in the one resource table.
#include "shell/menu_model.hpp"

#include <gtest/gtest.h>

#include "shell/resources_plugin.hpp"

namespace app_lib::shell {
namespace {

// Modifiers are read without regard to case, and CmdOrCtrl and Ctrl both become <Primary>, written
// once even when both are given. Letters turn to lower case, while F5 and Tab keep their spelling
// and signs take GTK's key names. In "CmdOrCtrl++" the last plus is the key, but "CmdOrCtrl+" has
// no key and gives nullopt, as do two keys or an unknown one.
TEST(MenuAccelerator, BecomesGtkNotation) {
  const struct {
    const char* given;
    std::optional<std::string> expected;
  } cases[] = {
      {"CmdOrCtrl+Q", "<Primary>q"},
      {"CmdOrCtrl+Shift+O", "<Primary><Shift>o"},
      {"CmdOrCtrl+Alt+S", "<Primary><Alt>s"},
      {"CmdOrCtrl+Shift+H", "<Primary><Shift>h"},
      {"Ctrl+Shift+F", "<Primary><Shift>f"},
      {"commandorcontrol+w", "<Primary>w"},
      {"CmdOrCtrl+F5", "<Primary>F5"},
      {"CmdOrCtrl+[", "<Primary>bracketleft"},
      {"CmdOrCtrl++", "<Primary>plus"},
      {"CmdOrCtrl+Ctrl+N", "<Primary>n"},
      {"Shift+Tab", "<Shift>Tab"},
      {"CmdOrCtrl+", std::nullopt},
      {"CmdOrCtrl+Shift", std::nullopt},
      {"CmdOrCtrl+S+T", std::nullopt},
      {"CmdOrCtrl+Nope", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(gtk_accelerator(c.given), c.expected) << c.given;
}

// Creates a node as the page's `new` call would and answers its handle.
std::uint32_t add(ResourceTable& resources, Json arguments) {
  auto node = read_menu_node(arguments, resources);
  // A node that cannot be read is reported with its arguments; error() is asked for only in that
  // case.
  EXPECT_TRUE(node.ok()) << arguments.dump() << ": " << (node.ok() ? "" : node.error());
  return resources.add(std::make_shared<MenuResource>(node.value()));
}

// The item's name doubles as its text, so the strings built from shown children tell which items
// were kept.
Json predefined(const char* item) { return {{"kind", "Predefined"}, {"options", {{"item", item}, {"text", item}}}}; }
Json item(const char* id) { return {{"kind", "MenuItem"}, {"options", {{"id", id}, {"text", id}}}}; }
const Json kSeparator = {{"kind", "Separator"}};

// Hide, HideOthers and ShowAll drop out, which brings the separators on both sides of them
// together, and one is shown. In the window submenu BringAllToFront drops out, and the separator
// before it goes too because nothing follows it.
TEST(MenuBar, LeavesOutItemsWithoutALinuxMeaningAndTheirSeparators) {
  ResourceTable resources;
  // The application submenu: About, licences, sep, updates, sep, Hide, Hide Others, Show All, sep, Quit.
  const Json app_items = Json::array({
      add(resources, predefined("About")), add(resources, item("app-third-party-licenses")),
      add(resources, kSeparator), add(resources, item("app-check-updates")), add(resources, kSeparator),
      add(resources, predefined("Hide")), add(resources, predefined("HideOthers")),
      add(resources, predefined("ShowAll")), add(resources, kSeparator), add(resources, item("app-quit")),
  });
  // The window submenu ends with a separator and Bring All to Front.
  const Json window_items = Json::array({add(resources, predefined("Minimize")),
                                         add(resources, predefined("Fullscreen")), add(resources, kSeparator),
                                         add(resources, predefined("BringAllToFront"))});
  // Builds a submenu from the handles and writes its shown children as text, with "|" for a
  // separator and a blank after each.
  const auto describe = [&](const Json& items) {
    auto node = read_menu_node({{"kind", "Submenu"}, {"options", {{"text", "s"}, {"items", items}}}}, resources);
    std::string shown;
    for (const auto& child : shown_children(*node.value())) {
      shown += child->kind == MenuKind::Separator ? std::string("|") : child->text;
      shown += " ";
    }
    return shown;
  };
  EXPECT_EQ(describe(app_items), "About app-third-party-licenses | app-check-updates | app-quit ");
  EXPECT_EQ(describe(window_items), "Minimize Fullscreen ");
}

TEST(MenuNodes, ReadsItemsAndRefusesWhatCannotBeBuilt) {
  ResourceTable resources;
  // The underscore in the text is kept as given, the accelerator is already in GTK's notation
  // after reading, and the number behind "__CHANNEL__:" becomes the node's channel.
  auto node = read_menu_node({{"kind", "MenuItem"},
                              {"options", {{"id", "file-save"}, {"text", "Save_As"}, {"accelerator", "CmdOrCtrl+S"},
                                           {"enabled", false}}},
                              {"handler", "__CHANNEL__:12"}},
                             resources);
  ASSERT_TRUE(node.ok());
  EXPECT_EQ(node.value()->text, "Save_As");
  EXPECT_EQ(node.value()->accelerator, "<Primary>s");
  EXPECT_FALSE(node.value()->enabled);
  EXPECT_EQ(node.value()->channel, 12u);

  // Each row breaks one argument and expects the whole error text, so a change of wording in
  // read_menu_node has to be made here as well. Handle 99 was never issued by this table, so the
  // child lookup fails.
  const struct {
    const char* name;
    Json arguments;
    const char* error;
  } refused[] = {
      {"unknown kind", {{"kind", "Tray"}}, "invalid args `kind`: expected MenuItem, Predefined, Separator, Submenu or Menu"},
      {"bad accelerator", {{"kind", "MenuItem"}, {"options", {{"accelerator", "CmdOrCtrl+"}}}}, "invalid accelerator `CmdOrCtrl+`"},
      {"bad channel", {{"kind", "MenuItem"}, {"handler", "7"}}, "invalid channel value `7`, expected a string in the `__CHANNEL__:ID` format"},
      {"closed child", {{"kind", "Menu"}, {"options", {{"items", {99}}}}}, "menu item not found: resource id 99 is not open"},
  };
  for (const auto& c : refused) {
    auto result = read_menu_node(c.arguments, resources);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

// Closing follows the handles down from the menu. The table holds two items in the menu, two
// submenus, the menu itself and one item outside it, six in all; closing the menu releases five,
// among them the recent file two submenus down, and leaves only the outside item.
TEST(ResourceTable, ClosingAMenuReleasesEverythingItHoldsAndIdsAreNeverReused) {
  ResourceTable resources;
  const auto save = add(resources, item("file-save"));
  const auto recent = add(resources, item("recent-file-0"));
  // A parent names its children by handle, so the children are added first.
  const auto submenu = add(resources, {{"kind", "Submenu"}, {"options", {{"text", "Open Recent"}, {"items", {recent}}}}});
  const auto file = add(resources, {{"kind", "Submenu"}, {"options", {{"text", "File"}, {"items", {save, submenu}}}}});
  const auto menu = add(resources, {{"kind", "Menu"}, {"options", {{"items", {file}}}}});
  const auto kept = add(resources, item("not-in-the-menu"));
  EXPECT_EQ(resources.size(), 6u);

  EXPECT_TRUE(close_resource(resources, {{"rid", menu}}).is_value());
  EXPECT_EQ(resources.size(), 1u);
  EXPECT_NE(resources.get<MenuResource>(kept), nullptr);
  EXPECT_EQ(resources.get<MenuResource>(recent), nullptr);
  // Closing what is already closed is no error; new ids go on counting.
  EXPECT_TRUE(close_resource(resources, {{"rid", menu}}).is_value());
  // The outside item had the highest handle so far. A greater one here shows that the five freed
  // handles are not given out again.
  EXPECT_GT(add(resources, kSeparator), kept);
  // A handle that is not a number is an error, unlike a number whose resource is already closed.
  EXPECT_EQ(close_resource(resources, {{"rid", "one"}}).error_text(), "invalid args `rid`: expected a resource id");
}

}  // namespace
}  // namespace app_lib::shell
