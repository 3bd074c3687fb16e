/*
 * Serves the page's menu calls and keeps one menu bar in the main window. A `new` call stores a
 * MenuNode behind a resource id; `set_as_app_menu` builds GTK widgets from the node tree and
 * records them in widgets_, through which set_enabled reaches what is on screen. Choosing an entry
 * ends in activate(), which sends an item's id to its channel or carries out a predefined action
 * on the window, the focused entry or the web view. It calls GTK directly, so it has to run on the
 * GTK main thread.
 */
#include "shell/menu_plugin.hpp"

#include <map>

#include "shell/gobject.hpp"
#include "shell/menu_model.hpp"
#include "shell/page_call.hpp"
#include "shell/web_rules.hpp"

namespace app_lib::shell {
namespace {

constexpr std::string_view kLogoAsset = "logo/logo-icon.svg";
constexpr int kLogoSize = 128;

// The page's hook for the code editor: answers true when the editor has focus and ran the command.
constexpr const char* kEditorCommandScript =
    "return typeof window.__RUVO_EDITOR_COMMAND__ === 'function' ? window.__RUVO_EDITOR_COMMAND__(command) === true "
    ": false;";

// Null for an item the page's hook is not asked about; edit() then goes straight to the web view's
// command.
const char* editor_command_of(Predefined item) {
  switch (item) {
    case Predefined::Undo: return "undo";
    case Predefined::Redo: return "redo";
    case Predefined::SelectAll: return "selectAll";
    default: return nullptr;
  }
}

// Has a command for each of the six items activate() passes on to edit(), so the web view is not
// handed a null one.
const char* webkit_command_of(Predefined item) {
  switch (item) {
    case Predefined::Undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case Predefined::Redo: return WEBKIT_EDITING_COMMAND_REDO;
    case Predefined::Cut: return WEBKIT_EDITING_COMMAND_CUT;
    case Predefined::Copy: return WEBKIT_EDITING_COMMAND_COPY;
    case Predefined::Paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case Predefined::SelectAll: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default: return nullptr;
  }
}

class MenuPlugin final : public Plugin {
 public:
  explicit MenuPlugin(PluginHost& host) : host_(host) {}
  MenuPlugin(const MenuPlugin&) = delete;
  MenuPlugin& operator=(const MenuPlugin&) = delete;
  ~MenuPlugin() override = default;  // the bar belongs to the window

  void call(const PluginCall& call) override {
    if (call.command == "new") return call.respond(create(call.arguments));
    if (call.command == "set_as_app_menu") return call.respond(install(call.arguments));
    if (call.command == "set_enabled") return call.respond(set_enabled(call.arguments));
    if (call.command == "is_enabled" || call.command == "text") {
      auto node = find(call.arguments);
      if (!node) return call.respond(Reply::error(node.error()));
      return call.respond(call.command == "text" ? Reply::value(node.value()->text)
                                                 : Reply::value(node.value()->enabled));
    }
    answer_not_supported(call);
  }

 private:
  // What a widget's signal handler carries. The node is held weakly, so a widget does not keep it
  // alive; the plug-in is a plain pointer and must outlive any activation.
  struct Activation {
    MenuPlugin* plugin;
    std::weak_ptr<MenuNode> node;
  };

  Reply create(const Json& arguments) {
    auto node = read_menu_node(arguments, host_.resources());
    if (!node) return Reply::error(node.error());
    // The generation decides later which page an activation is sent to and which nodes install()
    // releases as left over.
    node.value()->page = host_.page_generation();
    const std::uint32_t rid = host_.resources().add(std::make_shared<MenuResource>(node.value()));
    // Only possible after add() has given out the rid: a node without an id at rid 7 becomes
    // "menu-item-7". The resource shares the node, so it sees the id as well.
    if (node.value()->id.empty()) node.value()->id = generated_menu_id(rid);
    return Reply::value(Json::array({rid, node.value()->id}));
  }

  Result<std::shared_ptr<MenuNode>> find(const Json& arguments) const {
    auto rid = read_rid(arguments);
    if (!rid) return std::move(rid).take_error();
    const auto resource = host_.resources().get<MenuResource>(rid.value());
    if (!resource) return Error{"menu item not found: resource id " + std::to_string(rid.value()) + " is not open"};
    return resource->node;
  }

  Reply set_enabled(const Json& arguments) {
    auto node = find(arguments);
    if (!node) return Reply::error(node.error());
    const auto enabled = arguments.find("enabled");
    if (enabled == arguments.end() || !enabled->is_boolean())
      return Reply::error("invalid args `enabled`: expected a boolean");
    node.value()->enabled = enabled->get<bool>();
    // Only nodes shown in the installed bar have a widget. For the others just the flag changes,
    // and fill() reads it when it builds a bar from them.
    if (const auto it = widgets_.find(node.value().get()); it != widgets_.end())
      gtk_widget_set_sensitive(it->second, node.value()->enabled);
    return Reply::null();
  }

  // Shows the new bar before the old one goes, so the window is never without one; then frees what
  // older pages left behind (a reload knows nothing of the menus it made before).
  Reply install(const Json& arguments) {
    auto node = find(arguments);
    if (!node) return Reply::error(node.error());
    if (node.value()->kind != MenuKind::Menu) return Reply::error("only a menu can be the application menu");
    GtkWindow* window = host_.main_window();
    GtkBox* box = host_.window_box();
    if (!window || !box) return Reply::error("window not found: main");

    // Has to come before fill(), which reads the enabled flags, and before remove_bar(), which
    // empties the widgets_ map this step reads.
    carry_enabled_states(*node.value());
    std::map<const MenuNode*, GtkWidget*> widgets;
    GObjectPtr<GtkAccelGroup> accel_group(gtk_accel_group_new());
    GtkWidget* bar = gtk_menu_bar_new();
    fill(GTK_MENU_SHELL(bar), *node.value(), accel_group.get(), widgets);
    atk_object_set_name(gtk_widget_get_accessible(bar), "Application menu");
    gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
    gtk_window_add_accel_group(window, accel_group.get());

    // remove_bar() clears the members, so the new values are stored only after it. Installing the
    // same menu again works too, because `node` holds its own reference while installed_ is reset.
    remove_bar();
    bar_ = bar;
    accel_group_ = std::move(accel_group);
    installed_ = node.value();
    widgets_ = std::move(widgets);

    const std::uint64_t page = host_.page_generation();
    // Strictly older pages only: at generation 3, menu handles of pages 1 and 2 are closed and
    // those of page 3 stay. The cast leaves resources of other types alone. Nodes in the new bar
    // live on through installed_ even if their handles close.
    host_.resources().close_if([page](const Resource& resource) {
      const auto* menu = dynamic_cast<const MenuResource*>(&resource);
      return menu && menu->node->page < page;
    });
    return Reply::null();
  }

  // A new bar's items start as the same items of the installed bar are now, so that the page's
  // setting of their enabled states after the change shows nothing: no item the page keeps disabled
  // is met enabled in between, and none it keeps enabled (the one a key just pressed goes to) is met
  // disabled.
  void carry_enabled_states(MenuNode& menu) const {
    // Matched by id, because the new bar may be made of other nodes than the old one. An item
    // "save" disabled in the old bar starts disabled in the new one, even if its description said
    // enabled. Items with a new id keep their own flag.
    std::map<std::string, bool> installed;
    for (const auto& [old_node, widget] : widgets_) {
      if (old_node->kind == MenuKind::Item && !old_node->id.empty()) installed.emplace(old_node->id, old_node->enabled);
    }
    // A lambda has no name to call itself by, so it receives itself as `self` to descend into
    // submenus.
    const auto carry = [&installed](const auto& self, MenuNode& parent) -> void {
      for (const auto& child : parent.children) {
        if (child->kind == MenuKind::Item) {
          if (const auto it = installed.find(child->id); it != installed.end()) child->enabled = it->second;
        }
        self(self, *child);
      }
    };
    carry(carry, menu);
  }

  void remove_bar() {
    GtkWindow* window = host_.main_window();
    // The group is taken off the window before the reference here is dropped, or the old shortcuts
    // would stay active beside the new ones. Without a window the bar is only forgotten, since the
    // window owned it. On the first install all of this is empty and nothing happens.
    if (accel_group_ && window) gtk_window_remove_accel_group(window, accel_group_.get());
    if (bar_ && window) gtk_widget_destroy(bar_);
    bar_ = nullptr;
    accel_group_.reset();
    widgets_.clear();
    installed_.reset();
  }

  void fill(GtkMenuShell* shell, const MenuNode& menu, GtkAccelGroup* accel_group,
            std::map<const MenuNode*, GtkWidget*>& widgets) {
    for (const auto& child : shown_children(menu)) {
      GtkWidget* widget = nullptr;
      if (child->kind == MenuKind::Separator) {
        widget = gtk_separator_menu_item_new();
      } else {
        widget = gtk_menu_item_new_with_label(child->text.c_str());
        if (child->kind == MenuKind::Submenu || child->kind == MenuKind::Menu) {
          GtkWidget* submenu = gtk_menu_new();
          gtk_menu_set_accel_group(GTK_MENU(submenu), accel_group);
          // Nested menus pass on the same group and map, so shortcuts at any depth work from the
          // window and set_enabled finds widgets at any depth.
          fill(GTK_MENU_SHELL(submenu), *child, accel_group, widgets);
          gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
        } else {
          connect_activation(widget, child);
        }
        if (child->accelerator) {
          guint key = 0;
          GdkModifierType modifiers{};
          gtk_accelerator_parse(child->accelerator->c_str(), &key, &modifiers);
          // gtk_accelerator_parse reports 0 for a key GTK does not know; the entry is then shown
          // without a shortcut.
          if (key != 0) gtk_widget_add_accelerator(widget, "activate", accel_group, key, modifiers, GTK_ACCEL_VISIBLE);
        }
        gtk_widget_set_sensitive(widget, child->enabled);
      }
      widgets[child.get()] = widget;
      gtk_menu_shell_append(shell, widget);
    }
  }

  void connect_activation(GtkWidget* widget, const std::shared_ptr<MenuNode>& node) {
    // The Activation belongs to the signal connection, and GLib runs the second lambda to delete
    // it when the connection goes, at the latest with the widget. The unary plus turns the first
    // lambda into the plain function pointer that G_CALLBACK can cast.
    g_signal_connect_data(
        widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
          auto* activation = static_cast<Activation*>(data);
          // The locked pointer keeps the node alive until activate() returns, even if the bar is
          // replaced meanwhile.
          if (auto target = activation->node.lock()) activation->plugin->activate(*target);
        }),
        new Activation{this, node}, [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
        GConnectFlags{});
  }

  void activate(const MenuNode& node) {
    if (node.kind == MenuKind::Item) {
      // Uses the page stored by create(), not the current generation, so a bar left from before a
      // reload still addresses the page that made it. An item without a channel does nothing.
      if (node.channel) host_.send_to_channel(node.page, *node.channel, Json(node.id));
      return;
    }
    GtkWindow* window = host_.main_window();
    if (!window) return;
    switch (node.predefined) {
      case Predefined::About: {
        // The embedded logo: an icon of the theme's exists only once Ruvo has been installed.
        const std::string logo_path = std::string(kAssetResourcePrefix) + "/" + std::string(kLogoAsset);
        GObjectPtr<GdkPixbuf> logo(
            gdk_pixbuf_new_from_resource_at_scale(logo_path.c_str(), kLogoSize, kLogoSize, TRUE, nullptr));
        // The argument list is untyped, so property name and value must switch together: "logo"
        // takes the pixbuf, "logo-icon-name" a string. The icon name steps in when the embedded
        // logo cannot be loaded, and the final null ends the list.
        gtk_show_about_dialog(
            window, "program-name", node.about_name.empty() ? "Ruvo" : node.about_name.c_str(), "version",
            host_.config().version.c_str(), logo ? "logo" : "logo-icon-name",
            logo ? static_cast<gpointer>(logo.get()) : const_cast<char*>(host_.config().identifier.c_str()), nullptr);
        return;
      }
      case Predefined::Minimize:
        gtk_window_iconify(window);
        return;
      case Predefined::Fullscreen: {
        // The state is asked of GDK rather than remembered, so the item also leaves a fullscreen
        // entered by other means. A window not yet realized has no GdkWindow and counts as not
        // fullscreen.
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN))
          gtk_window_unfullscreen(window);
        else
          gtk_window_fullscreen(window);
        return;
      }
      case Predefined::LeftOut:
        return;
      default:
        edit(window, node.predefined);
    }
  }

  // Editing items act on the focused element. A GTK entry gets its own signal; in the web view the
  // code editor runs its own undo, redo and select-all (a web-view command would only reach its
  // hidden text area), and everything else is the web view's editing command.
  void edit(GtkWindow* window, Predefined item) {
    GtkWidget* focus = gtk_window_get_focus(window);
    WebKitWebView* view = host_.web_view();
    // A focused entry ends the matter even for Undo and Redo, which do nothing here; otherwise
    // they would change the page while the user is typing elsewhere.
    if (focus && GTK_IS_ENTRY(focus)) {
      const char* signal = item == Predefined::Cut     ? "cut-clipboard"
                           : item == Predefined::Copy  ? "copy-clipboard"
                           : item == Predefined::Paste ? "paste-clipboard"
                                                       : nullptr;
      if (signal) g_signal_emit_by_name(focus, signal);
      if (item == Predefined::SelectAll) gtk_editable_select_region(GTK_EDITABLE(focus), 0, -1);
      return;
    }
    if (!view) return;
    const char* command = editor_command_of(item);
    if (!command) {
      webkit_web_view_execute_editing_command(view, webkit_command_of(item));
      return;
    }
    // Outlives this function until the page has answered. Its own reference keeps the web view
    // alive for the fallback; the command is a string literal and needs no copy.
    struct Pending {
      GObjectPtr<WebKitWebView> view;
      const char* webkit_command;
    };
    auto* pending = new Pending{GObjectPtr<WebKitWebView>::ref(view), webkit_command_of(item)};
    call_page_function(
        view, kEditorCommandScript, "command", command,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // Takes ownership first, so the holder and its view reference are freed however the
          // callback ends.
          std::unique_ptr<Pending> owned(static_cast<Pending*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          // A failed call gives a null value, and a page without the hook answers false. Both
          // count as not handled, and the web view's own command runs instead.
          const bool handled = value && jsc_value_to_boolean(value);
          if (value) g_object_unref(value);
          g_clear_error(&error);
          if (!handled) webkit_web_view_execute_editing_command(owned->view.get(), owned->webkit_command);
        },
        pending);
  }

  PluginHost& host_;
  GtkWidget* bar_ = nullptr;  // owned by the window's box
  GObjectPtr<GtkAccelGroup> accel_group_;
  // Keeps the shown node tree alive: widgets_ is keyed by raw node pointers and the signal
  // handlers hold weak ones, so the bar goes on working after the page's handles are closed.
  std::shared_ptr<MenuNode> installed_;
  std::map<const MenuNode*, GtkWidget*> widgets_;  // the installed bar's widgets, by node
};

}  // namespace

std::unique_ptr<Plugin> make_menu_plugin(PluginHost& host) { return std::make_unique<MenuPlugin>(host); }

}  // namespace app_lib::shell
