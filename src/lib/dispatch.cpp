/*
 * Finds a command by name, reads its arguments and runs it. invoke_command goes through
 * dispatch_command, which looks the name up in kTable and calls the row's handler inside guarded.
 * Most handlers only list argument specifications; call_with reads these left to right, stops at
 * the first failure, and otherwise passes the values to the command in the same order.
 * arrive_command is a separate, earlier step: the host calls it when a call comes in, to choose
 * the lane on which invoke_command will later run.
 */
#include "lib/dispatch.hpp"

#include <array>

#include "fs/commands.hpp"
#include "lib/app_info.hpp"
#include "lib/args.hpp"
#include "lib/state_objects.hpp"
#include "pty/commands.hpp"
#include "ruvo/commands.hpp"
#include "ruvo/search_commands.hpp"
#include "watcher/commands.hpp"

namespace app_lib {
namespace {

using args::Bool;
using args::call_with;
using args::ChannelArg;
using args::OptBool;
using args::OptString;
using args::OptU32List;
using args::Reader;
using args::State;
using args::String;
using args::U16;
using args::U32;
using pty::PtyManager;
using ruvo::RuvoState;
using watcher::WatchManager;

using Handler = Reply (*)(const Reader&, CallContext&);

// The handler is a plain function pointer, so the lambdas in the table can capture nothing;
// whatever a handler needs comes in through the Reader and the CallContext.
struct Entry {
  std::string_view name;
  Handler handler;
};

// Empty tags whose type alone selects the state object: Reader::read turns each into a pointer
// into the CallContext, and call_with hands it to the command as a reference.
constexpr State<RuvoState> kRuvo{};
constexpr State<PtyManager> kPty{};
constexpr State<WatchManager> kWatches{};

// The page asks for the tree's flat form with `flat`; every other caller gets the nested one.
ruvo::TreeForm tree_form(std::optional<bool> flat) {
  // An absent `flat` and a null one both arrive as none and count as false.
  return flat.value_or(false) ? ruvo::TreeForm::flat : ruvo::TreeForm::nested;
}

// The size is written out and must follow the rows: one row too many does not compile, but one too
// few leaves a last entry with an empty name and a null handler, which a call with an empty name
// would match. Specifications bind to the command's parameters by position, not by key, so
// swapping `from` and `to` in a row would still compile.
const std::array<Entry, 32> kTable{{
    {"greet",
     [](const Reader& r, CallContext&) {
       return call_with(r, [](std::string name) { return Reply::value(greet(name)); }, String{"name"});
     }},
    {"app_info", [](const Reader&, CallContext&) { return Reply::value(to_json(app_info())); }},
    {"quit_app",
     [](const Reader&, CallContext& c) {
       // The headless runner's exit only sets a flag, so the null answer below is still written
       // before its reading loop ends.
       c.app.exit(0);
       return Reply::null();
     }},
    {"set_root_dir",
     [](const Reader& r, CallContext&) {
       // The lambda adapts the order: `flat` is read before the state, but the command takes the
       // state first and then the tree form made from `flat`.
       return call_with(
           r,
           [](std::string path, bool show_hidden, std::optional<bool> flat, RuvoState& state) {
             return ruvo::set_root_dir(std::move(path), show_hidden, state, tree_form(flat));
           },
           String{"path"}, Bool{"showHidden"}, OptBool{"flat"}, kRuvo);
     }},
    {"list_tree",
     [](const Reader& r, CallContext&) {
       return call_with(
           r,
           [](bool show_hidden, std::optional<bool> flat, RuvoState& state) {
             return ruvo::list_tree(show_hidden, state, tree_form(flat));
           },
           Bool{"showHidden"}, OptBool{"flat"}, kRuvo);
     }},
    {"take_pending_open_paths",
     [](const Reader& r, CallContext&) { return call_with(r, ruvo::take_pending_open_paths, kRuvo); }},
    {"open_file", [](const Reader& r, CallContext&) { return call_with(r, ruvo::open_file, String{"path"}, kRuvo); }},
    {"read_file", [](const Reader& r, CallContext&) { return call_with(r, ruvo::read_file, String{"path"}, kRuvo); }},
    {"write_file",
     [](const Reader& r, CallContext&) {
       return call_with(r, ruvo::write_file, String{"path"}, String{"content"}, kRuvo);
     }},
    {"save_file_as",
     [](const Reader& r, CallContext&) {
       return call_with(r, ruvo::save_file_as, String{"path"}, String{"content"}, kRuvo);
     }},
    {"close_file", [](const Reader& r, CallContext&) { return call_with(r, ruvo::close_file, kRuvo); }},
    {"clear_workspace", [](const Reader& r, CallContext&) { return call_with(r, ruvo::clear_workspace, kRuvo); }},
    {"create_file", [](const Reader& r, CallContext&) { return call_with(r, ruvo::create_file, String{"path"}, kRuvo); }},
    {"create_dir", [](const Reader& r, CallContext&) { return call_with(r, ruvo::create_dir, String{"path"}, kRuvo); }},
    {"move_entry",
     [](const Reader& r, CallContext&) { return call_with(r, ruvo::move_entry, String{"from"}, String{"to"}, kRuvo); }},
    {"copy_entry",
     [](const Reader& r, CallContext&) { return call_with(r, ruvo::copy_entry, String{"from"}, String{"to"}, kRuvo); }},
    {"delete_entry", [](const Reader& r, CallContext&) { return call_with(r, ruvo::delete_entry, String{"path"}, kRuvo); }},
    {"open_file_binary",
     [](const Reader& r, CallContext&) { return call_with(r, ruvo::open_file_binary, String{"path"}, kRuvo); }},
    {"read_file_binary",
     [](const Reader& r, CallContext&) { return call_with(r, ruvo::read_file_binary, String{"path"}, kRuvo); }},
    {"search_in_folder",
     [](const Reader& r, CallContext& c) {
       // The turn is taken before the arguments are read: every search that arrives takes one.
       const std::uint64_t turn = c.states.ruvo.searches.start();
       // The turn is no argument of the call, so the inner lambda captures it instead of having
       // call_with read it. A search refused here, say for a missing `query`, has still used its
       // turn, which keeps one start() for each arrive() made by arrive_command.
       return call_with(
           r,
           [turn](std::string query, bool case_sensitive, bool whole_word, bool is_regex, std::string include_globs,
                  std::string exclude_globs, bool show_hidden, RuvoState& state) {
             return ruvo::search_in_folder(std::move(query), case_sensitive, whole_word, is_regex,
                                           std::move(include_globs), std::move(exclude_globs), show_hidden, turn,
                                           state);
           },
           String{"query"}, Bool{"caseSensitive"}, Bool{"wholeWord"}, Bool{"isRegex"}, String{"includeGlobs"},
           String{"excludeGlobs"}, Bool{"showHidden"}, kRuvo);
     }},
    {"replace_in_file",
     [](const Reader& r, CallContext&) {
       // `occurrences` left out or null reaches the command as none, while [] reaches it as an
       // empty list, so the two stay distinguishable.
       return call_with(r, ruvo::replace_in_file, String{"path"}, String{"query"}, Bool{"caseSensitive"},
                  Bool{"wholeWord"}, Bool{"isRegex"}, String{"replacement"}, OptU32List{"occurrences"}, kRuvo);
     }},
    {"pty_create",
     [](const Reader& r, CallContext&) {
       // The order also decides which mistake is reported: with `cols` at 70000 and a malformed
       // `onEvent`, only `cols` is named, and no terminal is created.
       return call_with(r, pty::pty_create, kPty, U16{"cols"}, U16{"rows"}, OptString{"cwd"}, OptString{"shell"},
                  ChannelArg{"onEvent"});
     }},
    {"pty_write",
     [](const Reader& r, CallContext&) { return call_with(r, pty::pty_write, kPty, U32{"id"}, String{"data"}); }},
    {"pty_resize",
     [](const Reader& r, CallContext&) {
       return call_with(r, pty::pty_resize, kPty, U32{"id"}, U16{"cols"}, U16{"rows"});
     }},
    {"pty_kill", [](const Reader& r, CallContext&) { return call_with(r, pty::pty_kill, kPty, U32{"id"}); }},
    {"pty_list", [](const Reader& r, CallContext&) { return call_with(r, pty::pty_list, kPty); }},
    {"fs_list_dir", [](const Reader& r, CallContext&) { return call_with(r, fs::fs_list_dir, String{"path"}); }},
    {"fs_read_file", [](const Reader& r, CallContext&) { return call_with(r, fs::fs_read_file, String{"path"}); }},
    {"fs_write_file",
     [](const Reader& r, CallContext&) { return call_with(r, fs::fs_write_file, String{"path"}, String{"content"}); }},
    {"fs_home_dir", [](const Reader&, CallContext&) { return fs::fs_home_dir(); }},
    {"watch_start",
     [](const Reader& r, CallContext&) {
       return call_with(r, watcher::watch_start, kWatches, String{"path"}, OptBool{"recursive"}, ChannelArg{"onEvent"});
     }},
    {"watch_stop", [](const Reader& r, CallContext&) { return call_with(r, watcher::watch_stop, kWatches, U32{"id"}); }},
}};

}  // namespace

std::optional<Reply> dispatch_command(std::string_view name, const Json& arguments, CallContext& context) {
  for (const auto& entry : kTable) {
    if (entry.name == name) {
      // The Reader only refers to the arguments and the context, and lives until the handler
      // returns. Arguments are read inside the handler, so guarded also turns an exception thrown
      // while reading them into an error answer. It is given the table's own name, a literal that
      // outlasts the caller's text.
      return guarded([&] { return entry.handler(Reader(entry.name, arguments, context), context); });
    }
  }
  return std::nullopt;
}

std::string command_not_found(std::string_view name) {
  std::string text = "Command ";
  text.append(name).append(" not found");
  return text;
}

Reply invoke_command(std::string_view name, const Json& arguments, CallContext& context) {
  auto reply = dispatch_command(name, arguments, context);
  if (!reply) return Reply::error(command_not_found(name));
  return std::move(*reply);
}

// Must run once per call, on arrival and before the call is queued. If search B arrives while A is
// running, B's handler cannot start until A is done; arrive() here is what tells A to stop
// meanwhile.
shell::Lane arrive_command(std::string_view name, StateObjects& states) {
  if (name == "search_in_folder") {
    states.ruvo.searches.arrive();
    return shell::Lane::search;
  }
  // A replace does not call arrive(), so it waits behind the searches ahead of it without stopping
  // them. Unknown names go to the main lane, where invoke_command rejects them in their turn.
  return name == "replace_in_file" ? shell::Lane::search : shell::Lane::main;
}

// The views point at the table's string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const auto& entry : kTable) names.push_back(entry.name);
  return names;
}

}  // namespace app_lib
