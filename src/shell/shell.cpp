#include "shell/shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "config/grants.hpp"
#include "core/json.hpp"
#include "core/system_error.hpp"
#include "shell/bridge_script.hpp"
#include "shell/bridge_worker.hpp"
#include "shell/compositing.hpp"
#include "shell/events.hpp"
#include "shell/gobject.hpp"
#include "shell/main_thread.hpp"
#include "shell/main_thread_ref.hpp"
#include "shell/page_call.hpp"
#include "shell/page_channels.hpp"
#include "shell/page_queue.hpp"
#include "shell/plugin.hpp"
#include "shell/plugins.hpp"
#include "shell/relaunch.hpp"
#include "shell/resources.hpp"
#include "shell/script_engine.hpp"
#include "shell/start_theme.hpp"
#include "shell/web_rules.hpp"
#include "shell/window_state.hpp"
#include "shell/x11.hpp"

namespace app_lib::shell {

namespace {

constexpr const char* kMainLabel = "main";

std::string read_stream(GInputStream* stream) {
  std::string body;
  if (!stream) return body;
  char buffer[16384];
  for (;;) {
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  return body;
}

void finish(WebKitURISchemeRequest* request, int status, const char* content_type, GBytes* bytes) {
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  // The page reads the type from the headers (raw bytes or JSON); the MIME type alone does not show there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The text handed to GLib as it is: the bytes are the string's own, freed with it.
GBytesPtr bytes_of(std::string text) {
  auto* owned = new std::string(std::move(text));
  return GBytesPtr(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned));
}

void finish_text(WebKitURISchemeRequest* request, int status, const char* content_type, std::string text) {
  GBytesPtr bytes = bytes_of(std::move(text));
  finish(request, status, content_type, bytes.get());
}

// An answer as it goes to the page: status, type and body. Made where the answer is made (the JSON
// dump of a large answer runs on a bridge lane, not on the main thread); the body is moved,
// never copied, up to GLib.
struct WireAnswer {
  int status = 200;
  const char* content_type = "";
  std::string body;
};

WireAnswer wire_answer(Reply reply) {
  if (reply.is_value()) return WireAnswer{200, "application/json", std::move(reply).take_json_text()};
  if (reply.is_bytes()) return WireAnswer{200, "application/octet-stream", std::move(reply).take_raw()};
  return WireAnswer{400, "text/plain; charset=utf-8", reply.error_text()};
}

void finish_wire(WebKitURISchemeRequest* request, WireAnswer answer) {
  finish_text(request, answer.status, answer.content_type, std::move(answer.body));
}

// With RUVO_REPORT_MAIN_STALLS set (for the benchmarks), every pause of the main loop of 2 ms or
// more is printed: its length, the processor time the main thread spent in it (on a loaded machine
// a pause can be the scheduler's, not work of ours) and the monotonic time it ended at. A tick is
// asked for every millisecond.
struct StallClocks {
  gint64 wall;  // microseconds
  gint64 busy;  // processor time of the calling thread, microseconds
};

StallClocks read_stall_clocks() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return StallClocks{g_get_monotonic_time(), static_cast<gint64>(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000};
}

void report_main_stalls() {
  g_timeout_add_full(
      G_PRIORITY_HIGH, 1,
      [](gpointer data) -> gboolean {
        auto* previous = static_cast<StallClocks*>(data);
        const StallClocks current = read_stall_clocks();
        const gint64 stall = current.wall - previous->wall - 1000;
        const gint64 busy = current.busy - previous->busy;
        *previous = current;
        if (stall >= 2000) {
          g_printerr("ruvo: main-thread stall %.1f ms busy %.1f ms until %lld.%06lld\n",
                     static_cast<double>(stall) / 1000.0, static_cast<double>(busy) / 1000.0,
                     static_cast<long long>(current.wall / 1000000), static_cast<long long>(current.wall % 1000000));
        }
        return G_SOURCE_CONTINUE;
      },
      new StallClocks(read_stall_clocks()), [](gpointer data) { delete static_cast<StallClocks*>(data); });
}

// Asks the bus only when one is announced, so that no bus is started on the way.
bool session_bus_reachable() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  const bool announced = (address && *address) ||
                         g_file_test((std::string(g_get_user_runtime_dir()) + "/bus").c_str(), G_FILE_TEST_EXISTS);
  if (!announced) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  g_object_unref(bus);
  return true;
}

}  // namespace

struct Shell::Impl final : AppHandle, PluginHost {
  Shell* owner = nullptr;
  app_config::ConfigContext config_context;
  ShellOptions options;
  StateObjects* states = nullptr;
  InvokeHandler invoke;
  LaneHandler lane_of;
  SetupHook setup;
  RunEventHandler on_event;

  GObjectPtr<GtkApplication> app;
  GObjectPtr<WebKitWebContext> web_context;
  GtkWidget* window = nullptr;    // owned by GTK
  WebKitWebView* view = nullptr;  // owned by the window
  GtkBox* box = nullptr;          // owned by the window: the menu bar above the view
  bool started = false;
  bool close_allowed = false;
  int exit_status = 0;
  unsigned state_flags = 0;
  std::string state_file;
  WindowState last_state;
  bool load_reported = false;
  bool dark_theme_shown = false;  // GTK's dark variant and the view's dark canvas, as the page's theme
  // When the page was last loaded again after its process ended (monotonic microseconds), 0 if never.
  gint64 page_restarted = 0;

  ResourceTable resource_table;
  EventRegistry event_registry;
  PluginTable plugin_table;

  // Messages for the page, tagged with the page generation they belong to. A terminal's reader waits
  // while kPageBacklog of them are queued or with the page; the page gets kPageBatch at a time.
  static constexpr std::size_t kPageBacklog = 256;
  static constexpr std::size_t kPageBatch = 32;
  std::shared_ptr<PageQueue> page_queue = std::make_shared<PageQueue>(kPageBacklog, kPageBatch);
  std::atomic<std::uint64_t> generation{1};

  std::unique_ptr<BridgeLanes> lanes;

  Impl(app_config::ConfigContext context, ShellOptions shell_options)
      : config_context(std::move(context)), options(std::move(shell_options)) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() override { gate->close(); }

  // Adds the plug-in of `module` to the table, when the shell implements one.
  void register_plugin(std::string_view module) {
    if (auto plugin = make_plugin(module, *this)) plugin_table.add(std::string(module), std::move(plugin));
  }

  // PluginHost
  const app_config::ConfigContext& config() const override { return config_context; }
  bool automation() const override { return options.automation; }
  GtkWindow* main_window() override { return window ? GTK_WINDOW(window) : nullptr; }
  WebKitWebView* web_view() override { return view; }
  GtkBox* window_box() override { return box; }
  std::uint64_t page_generation() const override { return generation.load(); }
  void send_to_channel(std::uint64_t page, std::uint32_t channel, const Json& message) override {
    post_to_page(page, channel, message);
  }
  ResourceTable& resources() override { return resource_table; }
  EventRegistry& events() override { return event_registry; }
  const std::string& executable_path() const override { return options.executable; }
  std::optional<std::string> open_folder() const override {
    return options.open_folder ? options.open_folder() : std::nullopt;
  }
  std::shared_ptr<ChannelSink> page_channels() override {
    return shell::page_channels(gate, generation.load());
  }
  // AppHandle: quit_app and friends.
  void exit(int status) override {
    run_on_main([this, status] { quit(status); });
  }

  void quit(int status) {
    exit_status = status;
    flush_everything();
    close_allowed = true;
    if (app) g_application_quit(G_APPLICATION(app.get()));
  }

  void flush_everything() {
    plugin_table.flush_all();
    save_window_state();
  }

  // ---- page delivery ----
  void post_to_page(std::uint64_t page, std::uint32_t callback, Json message) {
    if (page_queue->push(PageMessage{page, callback, std::move(message)})) run_on_main([this] { deliver(); });
  }

  // Hands the page its next batch once it has run the one before; `everything` hands over every queued
  // message now, batch after batch (an answer goes after the messages its call sent).
  void deliver(bool everything = false) {
    while (auto batch = page_queue->take(everything)) {
      const std::size_t count = batch->messages.size();
      if (!send_batch(std::move(batch->messages), batch->epoch)) {
        page_queue->done(batch->epoch, count);
        continue;
      }
      if (!everything) return;
    }
  }

  // What a batch given to the page carries back when the page has run it; the shell may be gone by then.
  std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);
  struct BatchReceipt {
    std::weak_ptr<Impl*> shell;
    std::uint64_t epoch;
    std::size_t count;
  };

  // Answers whether the batch went to the page (none of it may be for the page now shown).
  bool send_batch(std::vector<PageMessage> messages, std::uint64_t epoch) {
    if (!view) return false;
    const std::size_t count = messages.size();
    const auto current = generation.load();
    Json list = Json::array();
    for (auto& item : messages) {
      if (item.generation != current) continue;
      list.push_back(Json::array({item.callback, std::move(item.message)}));
    }
    if (list.empty()) return false;
    call_page_function(view, "if (window.__RUVO_BRIDGE__) window.__RUVO_BRIDGE__.__deliver(batch);", "batch",
                       to_json_text(list).c_str(), &Impl::on_batch_run, new BatchReceipt{self, epoch, count});
    return true;
  }

  static void on_batch_run(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<BatchReceipt> receipt(static_cast<BatchReceipt*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error))
      g_object_unref(value);
    g_clear_error(&error);
    const auto shell = receipt->shell.lock();
    if (!shell) return;
    (*shell)->page_queue->done(receipt->epoch, receipt->count);
    (*shell)->deliver();
  }

  // What the page channels post into: this shell until it is destroyed.
  std::shared_ptr<PageGate> gate = std::make_shared<PageGate>(
      [this](std::uint64_t page, std::uint32_t channel, const Json& message) { post_to_page(page, channel, message); },
      page_queue);

  void emit(std::string_view event, const Json& payload) override {
    for (const auto& listener : event_registry.listeners_of(event)) {
      post_to_page(generation.load(), listener.handler, event_message(listener, payload));
    }
  }

  // ---- window state ----
  void remember_window_state() {
    if (!window) return;
    GtkWindow* w = GTK_WINDOW(window);
    GdkWindow* gdk = gtk_widget_get_window(window);
    const GdkWindowState flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
    last_state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    last_state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    last_state.decorated = gtk_window_get_decorated(w);
    last_state.visible = gtk_widget_get_visible(window) == TRUE;
    const bool normal = !last_state.maximized && !last_state.fullscreen;
    if (normal) {
      int width = 0;
      int height = 0;
      gtk_window_get_size(w, &width, &height);
      if (width > 0 && height > 0) {
        last_state.width = width;
        last_state.height = height;
      }
    }
    if (gdk && display_is_x11()) {
      int x = 0;
      int y = 0;
      gtk_window_get_position(w, &x, &y);
      last_state.x = x;
      last_state.y = y;
      // Where the window goes back to when it leaves maximize or full screen.
      if (normal || !last_state.prev_x) {
        last_state.prev_x = x;
        last_state.prev_y = y;
      }
    }
  }

  void save_window_state() override {
    if (state_file.empty() || last_state.width <= 0) return;
    remember_window_state();
    if (auto status = write_window_state(state_file, kMainLabel, last_state); !status) {
      g_printerr("ruvo: could not write the window state: %s\n", status.error().c_str());
    }
  }

  void restore_window_state() override {
    if (const auto* main = app_config::find_window(config_context, kMainLabel)) restore_window_state(*main);
  }

  void restore_window_state(const app_config::WindowConfig& window_config) {
    GtkWindow* w = GTK_WINDOW(window);
    last_state.width = window_config.width;
    last_state.height = window_config.height;
    if (state_file.empty()) return;
    const auto saved = read_window_state(state_file, kMainLabel, state_flags);
    if (!saved) return;
    if (saved->width > 0) {
      gtk_window_set_default_size(w, saved->width, saved->height);
      last_state.width = saved->width;
      last_state.height = saved->height;
    }
    // A window saved maximized or in full screen is placed where it was before, then maximized.
    const bool was_normal = !saved->maximized && !saved->fullscreen;
    const auto& x = was_normal || !saved->prev_x ? saved->x : saved->prev_x;
    const auto& y = was_normal || !saved->prev_y ? saved->y : saved->prev_y;
    // A place off every monitor (one no longer connected, a smaller screen) is moved onto the primary one.
    if (x && y && display_is_x11()) {
      const auto place =
          placed_on_a_monitor({*x, *y, last_state.width, last_state.height}, monitor_geometries(), primary_work_area());
      gtk_window_move(w, place.x, place.y);
    }
    last_state.prev_x = x;
    last_state.prev_y = y;
    gtk_window_set_decorated(w, saved->decorated);
    last_state.decorated = saved->decorated;
    if (saved->maximized) gtk_window_maximize(w);
    if (saved->fullscreen) gtk_window_fullscreen(w);
  }

  // ---- the window ----
  // In the dark theme the view is dark before the page paints, and the page's start-up colours (which
  // follow the system's preference until the settings are read) are dark too: no white first frames.
  void follow_stored_theme() {
    const std::string store_folder = std::string(g_get_user_data_dir()) + "/" + config_context.identifier;
    show_theme(stored_theme_is_dark_in(store_folder));
  }

  // A theme the page stores is the window's too: the menu bar takes GTK's dark variant, or leaves it.
  void store_changed(std::string_view name, const Json& values) override {
    if (const auto dark = theme_is_dark_in_store(name, values)) show_theme(*dark);
  }

  // Only a change of the page's theme is applied, so a light start leaves the session's own preference
  // for the dark variant alone.
  void show_theme(bool dark) {
    if (dark == dark_theme_shown) return;
    dark_theme_shown = dark;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    const unsigned colour = dark ? kDarkCanvas : 0xffffff;
    const GdkRGBA canvas{((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0, (colour & 0xff) / 255.0, 1.0};
    if (view) webkit_web_view_set_background_color(view, &canvas);
  }

  void create_window(const app_config::WindowConfig& window_config) {
    window = gtk_application_window_new(app.get());
    gtk_window_set_title(GTK_WINDOW(window), window_config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), window_config.width, window_config.height);
    restore_window_state(window_config);

    web_context.reset(webkit_web_context_new());
    WebKitWebContext* context = web_context.get();
    webkit_web_context_register_uri_scheme(context, std::string(kScheme).c_str(), &Impl::on_scheme_request, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kScheme).c_str());
    if (options.automation) {
      webkit_web_context_set_automation_allowed(context, TRUE);
      g_signal_connect(context, "automation-started", G_CALLBACK(&Impl::on_automation_started), this);
    }

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    WebKitUserScript* script = webkit_user_script_new(bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);

    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                        content.get(), "is-controlled-by-automation", options.automation ? TRUE : FALSE,
                                        nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
#ifndef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
    webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    choose_compositing(settings);
    follow_stored_theme();
    g_signal_connect(view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&Impl::on_load_changed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&Impl::on_web_process_terminated), this);

    box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_box_pack_end(box, GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(box));
    gtk_widget_show_all(GTK_WIDGET(box));

    g_signal_connect(window, "delete-event", G_CALLBACK(&Impl::on_delete_event), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(&Impl::on_configure), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(&Impl::on_configure), this);
    g_signal_connect(window, "destroy", G_CALLBACK(&Impl::on_destroy), this);

    webkit_web_view_load_uri(view, std::string(kPageUri).c_str());
  }

  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<Impl*>(data)->remember_window_state();
    return FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    impl->view = nullptr;
    impl->box = nullptr;
    impl->window = nullptr;
  }

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (!impl->close_allowed && impl->event_registry.has_listeners(kCloseRequestedEvent)) {
      impl->emit(kCloseRequestedEvent, nullptr);
      return TRUE;
    }
    impl->flush_everything();
    return FALSE;
  }

  void destroy_window() override {
    close_allowed = true;
    if (!window) return;
    flush_everything();
    gtk_widget_destroy(window);
  }

  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Impl*>(data)->view;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(&Impl::on_create_web_view), data);
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (!uri || !navigation_allowed(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) {
      impl->forget_page();
    } else if (event == WEBKIT_LOAD_FINISHED && !impl->load_reported && g_getenv("RUVO_REPORT_LOAD_FINISHED")) {
      impl->load_reported = true;
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      g_printerr("ruvo: load finished %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    }
  }

  // The page is gone (a new document, or its process ended): its callbacks, channels and listeners with it.
  void forget_page() {
    generation.fetch_add(1);
    event_registry.clear();
    page_queue->forget_handed();
  }

  // The page's process ended under it (it crashed, or went past the memory limit). Its listeners went with
  // it: closing the window no longer waits for an answer that cannot come. The page is loaded again, which
  // brings the session back; one that ends again within a minute of that is left as it is.
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                        gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    impl->forget_page();
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const gint64 now = g_get_monotonic_time();
    const bool again = impl->page_restarted != 0 && now - impl->page_restarted < 60 * G_USEC_PER_SEC;
    g_printerr("ruvo: the page's process ended (%s); %s\n",
               reason == WEBKIT_WEB_PROCESS_CRASHED ? "it crashed" : "past the memory limit",
               again ? "less than a minute after it was loaded again, so it stays closed" : "loading it again");
    if (again) return;
    impl->page_restarted = now;
    webkit_web_view_reload(view);
  }

  // ---- the app scheme ----
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<Impl*>(data)->handle_request(request);
  }

  void handle_request(WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    const std::string_view uri_path = path ? path : "";
    if (const auto name = ipc_command_name(uri_path)) {
      handle_call(request, *name);
      return;
    }
    if (uri_path.starts_with(kIpcPrefix)) {
      finish_text(request, 400, "text/plain; charset=utf-8", "invalid command name");
      return;
    }
    const auto asset = asset_path(uri_path);
    GBytes* bytes = nullptr;
    if (asset) {
      const std::string resource = std::string(kAssetResourcePrefix) + *asset;
      bytes = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    }
    if (!bytes) {
      finish_text(request, 404, "text/plain; charset=utf-8", "not found");
      return;
    }
    GBytesPtr owned(bytes);
    finish(request, 200, mime_type_for(*asset).c_str(), owned.get());
  }

  // Only the main view's own page may call: other views, other origins and sandboxed frames are refused.
  bool call_allowed(WebKitURISchemeRequest* request) const {
    if (!view || webkit_uri_scheme_request_get_web_view(request) != view) return false;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST") return false;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    return call_origin_allowed(origin ? std::optional<std::string_view>(origin) : std::nullopt,
                               referer ? std::optional<std::string_view>(referer) : std::nullopt);
  }

  void handle_call(WebKitURISchemeRequest* request, const std::string& name) {
    if (!call_allowed(request)) {
      finish_text(request, 403, "text/plain; charset=utf-8", "call refused: only the app's own page may call " + name);
      return;
    }
    GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    const std::string text = read_stream(body.get());
    Json arguments = text.empty() ? Json::object() : Json::parse(text, nullptr, false);
    if (arguments.is_discarded()) {
      finish_text(request, 400, "text/plain; charset=utf-8", "invalid args: the request body is not JSON");
      return;
    }
    if (name.starts_with("plugin:")) {
      if (!app_config::is_allowed(config_context.permissions, name, kMainLabel)) {
        finish_text(request, 400, "text/plain; charset=utf-8", name + " not allowed on window \"main\"");
        return;
      }
      auto held = std::make_shared<MainThreadRef<WebKitURISchemeRequest>>(request);
      plugin_table.route(name, arguments,
                         [this, held](Reply reply) { answer_after_messages(held->get(), wire_answer(std::move(reply))); });
      return;
    }
    // The request is the main thread's: wherever the last holder goes, its reference is released there.
    auto held = std::make_shared<MainThreadRef<WebKitURISchemeRequest>>(request);
    auto channels = shell::page_channels(gate, generation.load());
    const Lane lane = lane_of ? lane_of(name, *states) : Lane::main;
    lanes->post(lane, [this, held = std::move(held), channels, name, arguments = std::move(arguments)]() mutable {
      CallContext context{*states, *this, channels};
      std::optional<Reply> reply = invoke(name, arguments, context);
      auto answer = std::make_shared<WireAnswer>(
          wire_answer(reply ? std::move(*reply) : Reply::error("Command " + name + " not found")));
      run_on_main([this, held = std::move(held), answer] { answer_after_messages(held->get(), std::move(*answer)); });
    });
  }

  // Messages a call sent on its channel before it answered reach the page before its answer.
  void answer_after_messages(WebKitURISchemeRequest* request, WireAnswer answer) {
    deliver(true);
    finish_wire(request, std::move(answer));
  }

  // How long a restart waits for the commands the bridge lanes are running.
  static constexpr std::chrono::seconds kRestartWait{10};
  // How long the web view's helpers get to end before a restart kills them.
  static constexpr std::chrono::seconds kRestartChildrenGrace{2};

  Status restart() override {
    const std::string& target = options.executable;
    if (!lanes->hold(kRestartWait)) {
      lanes->resume();
      return Error{"restart failed: a command is still running"};
    }
    if (auto status = check_relaunch_target(target); !status) {
      lanes->resume();
      return Error{"restart failed: " + status.error()};
    }
    // The new process starts with nothing of this one running (terminals, watches). Their readers
    // wait for no page meanwhile: the main thread delivers nothing until the restart is over.
    page_queue->release();
    if (on_event) on_event(*owner, RunEvent{RunEvent::Kind::Exit, {}, {}});
    flush_everything();
    const bool released = bus_name(false);
    std::vector<std::string> arguments = relaunch_arguments(options.argv);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The new image starts with none of this one's descriptors and no child of this one's to reap.
    close_descriptors_on_exec();
    end_child_processes(kRestartChildrenGrace);
    ::execv(target.c_str(), argv.data());
    const int error = errno;
    if (released) bus_name(true);
    if (on_event) on_event(*owner, RunEvent{RunEvent::Kind::Resumed, {}, {}});
    page_queue->pace();
    lanes->resume();
    return Error{"restart failed: " + support::system_error_text(error)};
  }

  // Gives up (or takes back) the unique instance's bus name, so that the new process can own it.
  // Answers whether the call was made and succeeded.
  bool bus_name(bool take) {
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app.get()));
    if (!bus || !g_application_get_is_registered(G_APPLICATION(app.get()))) return false;
    GVariant* parameters = take ? g_variant_new("(su)", config_context.identifier.c_str(), 4u /* DO_NOT_QUEUE */)
                                : g_variant_new("(s)", config_context.identifier.c_str());
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", take ? "RequestName" : "ReleaseName",
                                                  parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000,
                                                  nullptr, nullptr);
    if (!reply) return false;
    guint32 code = 0;
    g_variant_get(reply, "(u)", &code);
    g_variant_unref(reply);
    return code == 1;  // released, or primary owner again
  }

  // ---- GApplication ----
  static void on_startup(GApplication*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (const auto* main = app_config::find_window(impl->config_context, kMainLabel)) impl->create_window(*main);
    impl->started = true;
    if (impl->on_event) impl->on_event(*impl->owner, RunEvent{RunEvent::Kind::Ready, {}, {}});
    if (impl->setup) {
      if (auto status = impl->setup(*impl->owner); !status) {
        g_printerr("ruvo: setting up the application failed: %s\n", status.error().c_str());
        impl->exit_status = 1;
        g_application_quit(G_APPLICATION(impl->app.get()));
      }
    }
  }

  static void on_activate(GApplication*, gpointer) {}

  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    RunEvent event{RunEvent::Kind::Opened, {}, {}};
    const gchar* cwd = g_application_command_line_get_cwd(command_line);
    event.working_folder = cwd ? cwd : "";
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (arg.starts_with("--")) continue;
      event.arguments.emplace_back(arg);
    }
    g_strfreev(argv);
    const bool remote = g_application_command_line_get_is_remote(command_line);
    if (!event.arguments.empty() && impl->on_event) impl->on_event(*impl->owner, event);
    if (remote && impl->window) gtk_window_present(GTK_WINDOW(impl->window));
    return 0;
  }

  static gboolean on_signal(gpointer data) {
    static_cast<Impl*>(data)->quit(0);
    return G_SOURCE_CONTINUE;
  }
};

Builder& Builder::manage(StateObjects& states) {
  states_ = &states;
  return *this;
}

Builder& Builder::plugin(std::string name, unsigned flags) {
  plugins_.emplace_back(std::move(name), flags);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  invoke_ = std::move(handler);
  return *this;
}

Builder& Builder::lane_handler(LaneHandler handler) {
  lane_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Result<std::unique_ptr<Shell>> Builder::build(app_config::ConfigContext context, ShellOptions options) {
  if (!states_) return Error{"no state objects were registered"};
  tune_script_engine();
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  // The window's class is the application's id, as the desktop entry's StartupWMClass says, so that
  // docks match the window with its entry and icon.
  gdk_set_program_class(context.identifier.c_str());
  auto impl = std::make_unique<Shell::Impl>(std::move(context), std::move(options));
  impl->states = states_;
  impl->invoke = invoke_;
  impl->lane_of = lane_;
  impl->setup = setup_;
  for (const auto& [name, flags] : plugins_) {
    if (name == "window-state") {
      impl->state_flags = flags;
      impl->state_file =
          std::string(g_get_user_config_dir()) + "/" + impl->config_context.identifier + "/" + kWindowStateFileName;
    }
  }
  for (const auto module : built_in_modules()) impl->register_plugin(module);
  for (const auto& [name, flags] : plugins_) impl->register_plugin(name);
  const bool unique = !impl->options.automation && session_bus_reachable();
  const auto flags =
      static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE | (unique ? 0 : G_APPLICATION_NON_UNIQUE));
  impl->app.reset(gtk_application_new(impl->config_context.identifier.c_str(), flags));
  if (!impl->app) return Error{"the application could not be created"};
  auto shell = std::make_unique<Shell>(std::move(impl));
  return shell;
}

Shell::Shell(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->owner = this; }

Shell::~Shell() = default;

int Shell::run(RunEventHandler on_event) {
  Impl& impl = *impl_;
  impl.on_event = std::move(on_event);
  impl.lanes = std::make_unique<BridgeLanes>();
  GApplication* app = G_APPLICATION(impl.app.get());
  g_signal_connect(app, "startup", G_CALLBACK(&Impl::on_startup), &impl);
  g_signal_connect(app, "activate", G_CALLBACK(&Impl::on_activate), &impl);
  g_signal_connect(app, "command-line", G_CALLBACK(&Impl::on_command_line), &impl);
  if (g_getenv("RUVO_REPORT_MAIN_STALLS")) report_main_stalls();
  const guint term = g_unix_signal_add(SIGTERM, &Impl::on_signal, &impl);
  const guint interrupt = g_unix_signal_add(SIGINT, &Impl::on_signal, &impl);
  std::vector<char*> argv;
  std::vector<std::string> args = impl.options.argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status = g_application_run(app, static_cast<int>(args.size()), argv.data());
  g_source_remove(term);
  g_source_remove(interrupt);
  impl.flush_everything();
  impl.page_queue->release();  // the page gets nothing more: the terminals' readers must not wait for it
  if (impl.on_event) impl.on_event(*this, RunEvent{RunEvent::Kind::Exit, {}, {}});
  impl.lanes.reset();
  return status != 0 ? status : impl.exit_status;
}

bool Shell::has_window(std::string_view label) const { return label == kMainLabel && impl_->window != nullptr; }

Status Shell::show_window(std::string_view label) {
  if (!has_window(label)) return Error{"window not found"};
  gtk_widget_show(impl_->window);
  return ok_status();
}

Status Shell::focus_window(std::string_view label) {
  if (!has_window(label)) return Error{"window not found"};
  gtk_window_present(GTK_WINDOW(impl_->window));
  return ok_status();
}

Status Shell::register_plugin(std::string name) {
  impl_->register_plugin(name);
  return ok_status();
}

void Shell::emit(std::string_view event, const Json& payload) { impl_->emit(event, payload); }

StateObjects& Shell::states() { return *impl_->states; }

void Shell::exit(int status) { impl_->exit(status); }

}  // namespace app_lib::shell
