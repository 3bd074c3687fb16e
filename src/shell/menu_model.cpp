/*
 * Turns the page's JSON description of a menu entry into a MenuNode and works out which children a
 * bar shows. read_menu_node settles the kind first, then the options, and passes an accelerator
 * through gtk_accelerator. Children of a submenu or menu are fetched by resource id, so they must
 * have been created before their parent. A bad kind, accelerator, handler or child id comes back
 * as an Error, while an unknown predefined name becomes LeftOut, which shown_children later drops.
 */
#include "shell/menu_model.hpp"

#include <algorithm>
#include <cctype>

#include "core/channel.hpp"

namespace app_lib::shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The modifier of one "+"-separated part, or none when the part is the key.
std::optional<std::string_view> modifier_of(std::string_view part) {
  // Case does not matter, and the Ctrl and Cmd names share <Primary>, so "Cmd+Ctrl+S" ends as
  // "<Primary>s".
  const std::string name = lower(part);
  if (name == "cmdorctrl" || name == "commandorcontrol" || name == "ctrl" || name == "control" ||
      name == "cmd" || name == "command" || name == "super" || name == "meta")
    return name == "super" || name == "meta" ? "<Super>" : "<Primary>";
  if (name == "shift") return "<Shift>";
  if (name == "alt" || name == "option") return "<Alt>";
  return std::nullopt;
}

// The key's GTK name: a letter in lower case, a digit, or a named key.
std::optional<std::string> key_name(std::string_view key) {
  // The cast matters for bytes above 127: isalnum is undefined for the negative values a plain
  // char may hold.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return lower(key);
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"enter", "Return"}, {"return", "Return"}, {"tab", "Tab"},     {"space", "space"},
      {"escape", "Escape"}, {"esc", "Escape"},  {"delete", "Delete"}, {"backspace", "BackSpace"},
      {",", "comma"},       {".", "period"},    {"/", "slash"},       {"[", "bracketleft"},
      {"]", "bracketright"}, {"-", "minus"},    {"=", "equal"},
  };
  const std::string name = lower(key);
  for (const auto& [from, to] : kNamed) {
    if (name == from) return std::string(to);
  }
  // A lone "f" has already returned as a letter; "f5" becomes "F5".
  if (name.size() >= 2 && name[0] == 'f' && std::all_of(name.begin() + 1, name.end(), ::isdigit))
    return "F" + name.substr(1);
  return std::nullopt;
}

Predefined predefined_of(std::string_view name) {
  static constexpr std::pair<std::string_view, Predefined> kItems[] = {
      {"About", Predefined::About},       {"Undo", Predefined::Undo},         {"Redo", Predefined::Redo},
      {"Cut", Predefined::Cut},           {"Copy", Predefined::Copy},         {"Paste", Predefined::Paste},
      {"SelectAll", Predefined::SelectAll}, {"Minimize", Predefined::Minimize},
      {"Fullscreen", Predefined::Fullscreen},
  };
  for (const auto& [from, item] : kItems) {
    if (name == from) return item;
  }
  return Predefined::LeftOut;
}

// A missing member and one of another type both read as empty, so callers treat the two alike.
std::string string_member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Result<MenuKind> kind_of(const Json& arguments) {
  static constexpr std::pair<std::string_view, MenuKind> kKinds[] = {
      {"MenuItem", MenuKind::Item},   {"Predefined", MenuKind::Predefined}, {"Separator", MenuKind::Separator},
      {"Submenu", MenuKind::Submenu}, {"Menu", MenuKind::Menu},
  };
  const std::string name = string_member(arguments, "kind");
  for (const auto& [from, kind] : kKinds) {
    if (name == from) return kind;
  }
  return Error{"invalid args `kind`: expected MenuItem, Predefined, Separator, Submenu or Menu"};
}

}  // namespace

std::optional<std::string> gtk_accelerator(std::string_view accelerator) {
  std::string modifiers;
  std::optional<std::string> key;
  std::size_t start = 0;
  // The "<=" gives a text that ends in a separator one more, empty part, which is refused below:
  // "Ctrl+" has size 5 and start reaches 5. An empty text fails the same way. After a proper last
  // part, start is size + 1 and the loop ends.
  while (start <= accelerator.size()) {
    std::size_t end = accelerator.find('+', start);
    // A "+" right after a separator is the key itself ("Ctrl++").
    if (end == start && start < accelerator.size()) end = accelerator.find('+', start + 1);
    if (end == std::string_view::npos) end = accelerator.size();
    const std::string_view part = accelerator.substr(start, end - start);
    if (part.empty()) return std::nullopt;
    if (const auto modifier = modifier_of(part)) {
      // A repeated modifier is written once; the others keep the order of the text.
      if (modifiers.find(*modifier) == std::string::npos) modifiers += *modifier;
    } else {
      // Only one part may be the key, so "A+B" is refused.
      if (key) return std::nullopt;
      // In "Ctrl++" the second part runs from 5 to 6 and is "+" itself, which gives
      // "<Primary>plus".
      key = part == "+" ? std::optional<std::string>("plus") : key_name(part);
      if (!key) return std::nullopt;
    }
    start = end + 1;
  }
  if (!key) return std::nullopt;
  return modifiers + *key;
}

Result<std::shared_ptr<MenuNode>> read_menu_node(const Json& arguments, const ResourceTable& resources) {
  auto kind = kind_of(arguments);
  if (!kind) return std::move(kind).take_error();
  const auto found = arguments.find("options");
  const Json options = found != arguments.end() && found->is_object() ? *found : Json::object();
  auto node = std::make_shared<MenuNode>();
  node->kind = kind.value();
  node->id = string_member(options, "id");
  node->text = string_member(options, "text");
  if (const auto enabled = options.find("enabled"); enabled != options.end() && enabled->is_boolean())
    node->enabled = enabled->get<bool>();
  // An accelerator given as a string must parse, even an empty one, or the whole node is refused.
  // One of another type counts as absent.
  if (const auto accelerator = options.find("accelerator"); accelerator != options.end() && accelerator->is_string()) {
    node->accelerator = gtk_accelerator(accelerator->get_ref<const std::string&>());
    if (!node->accelerator) return Error{"invalid accelerator `" + accelerator->get<std::string>() + "`"};
  }
  if (node->kind == MenuKind::Predefined) {
    node->predefined = predefined_of(string_member(options, "item"));
    node->about_name = string_member(options, "aboutName");
  }
  if (node->kind == MenuKind::Item) {
    const std::string handler = string_member(arguments, "handler");
    if (!handler.empty()) {
      node->channel = parse_channel_reference(handler);
      if (!node->channel) return Error{channel_error(handler)};
    }
  }
  if (node->kind == MenuKind::Submenu || node->kind == MenuKind::Menu) {
    const auto items = options.find("items");
    if (items != options.end() && items->is_array()) {
      for (const auto& item : *items) {
        // Wrapped as {"rid": item} so that read_rid checks a bare list entry just as it checks a
        // call's own argument.
        auto rid = read_rid(Json{{"rid", item}});
        if (!rid) return Error{"invalid args `items`: expected resource ids"};
        const auto child = resources.get<MenuResource>(rid.value());
        if (!child) return Error{"menu item not found: resource id " + std::to_string(rid.value()) + " is not open"};
        // The two lists grow together and keep the page's order. The child node is shared with its
        // resource, so a later change through the child's handle is seen from this parent too.
        node->child_rids.push_back(rid.value());
        node->children.push_back(child->node);
      }
    }
  }
  return node;
}

std::vector<std::shared_ptr<MenuNode>> shown_children(const MenuNode& menu) {
  std::vector<std::shared_ptr<MenuNode>> shown;
  for (const auto& child : menu.children) {
    // Skipped before separators are judged, so two separators around a left-out item count as
    // neighbours. Separator, left-out item, Separator, Copy, Separator gives just Copy: the first
    // two separators meet an empty list and the last is popped at the end.
    if (child->kind == MenuKind::Predefined && child->predefined == Predefined::LeftOut) continue;
    const bool separator = child->kind == MenuKind::Separator;
    if (separator && (shown.empty() || shown.back()->kind == MenuKind::Separator)) continue;
    shown.push_back(child);
  }
  // One pop is enough, since the loop never puts two separators next to each other.
  if (!shown.empty() && shown.back()->kind == MenuKind::Separator) shown.pop_back();
  return shown;
}

std::string generated_menu_id(std::uint32_t rid) { return "menu-item-" + std::to_string(rid); }

}  // namespace app_lib::shell
