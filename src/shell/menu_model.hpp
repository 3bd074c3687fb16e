// The pure side of the menu plug-in: the items the page describes, their accelerators in GTK's
// notation, and which of them a Linux menu bar shows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/resources.hpp"

namespace app_lib::shell {

enum class MenuKind { Item, Predefined, Separator, Submenu, Menu };

// The standard items. Hide, HideOthers, ShowAll and BringAllToFront have no counterpart on a Linux
// desktop and are left out of the bar.
enum class Predefined { About, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Fullscreen, LeftOut };

struct MenuNode {
  MenuKind kind = MenuKind::Item;
  std::string id;
  std::string text;
  std::optional<std::string> accelerator;  // GTK notation, e.g. "<Primary><Shift>o"
  bool enabled = true;
  Predefined predefined = Predefined::LeftOut;
  std::string about_name;                 // About: the application's name
  std::optional<std::uint32_t> channel;   // Item: where its activation goes
  std::uint64_t page = 0;                 // the page generation that created it
  std::vector<std::uint32_t> child_rids;  // Submenu, Menu: in order
  std::vector<std::shared_ptr<MenuNode>> children;
};

// A menu node's handle; releasing a submenu or menu also releases the handles of what it holds.
struct MenuResource final : Resource {
  explicit MenuResource(std::shared_ptr<MenuNode> menu_node) : node(std::move(menu_node)) {}
  std::vector<std::uint32_t> owned_rids() const override { return node->child_rids; }
  std::shared_ptr<MenuNode> node;
};

// "CmdOrCtrl+Shift+O" -> "<Primary><Shift>o"; none for a text that names no key.
std::optional<std::string> gtk_accelerator(std::string_view accelerator);

// The node a `new` call describes: {kind, options, handler?}; children are looked up in `resources`.
Result<std::shared_ptr<MenuNode>> read_menu_node(const Json& arguments, const ResourceTable& resources);

// The children a bar shows: left-out items dropped, then no separator at the start or end and never
// two in a row.
std::vector<std::shared_ptr<MenuNode>> shown_children(const MenuNode& menu);

// The seed of generated ids ("menu-item-N") for nodes the page gave no id.
std::string generated_menu_id(std::uint32_t rid);

}  // namespace app_lib::shell
