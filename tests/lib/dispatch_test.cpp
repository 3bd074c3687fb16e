// The command table: exact names, argument order, the first bad argument, and the rejection texts.
#include "lib/dispatch.hpp"

#include <gtest/gtest.h>

#include <set>

#include "lib/args.hpp"
#include "lib/state_objects.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib {
namespace {

// Takes the place of the real application so that quit_app can run inside the test process: the
// status is noted down and nothing ends.
class RecordingApp final : public AppHandle {
 public:
  void exit(int status) override { statuses.push_back(status); }
  std::vector<int> statuses;
};

// Each test gets its own states and app. The context is built from states_ and app_, so it has to
// stay declared after them, because members are initialised in declaration order.
class Dispatch : public testing::Test {
 protected:
  // The arguments are written as JSON text and parsed here, so every caller has to pass valid
  // JSON; a wrong shape, such as an array, is still fine and reaches the command table.
  Reply call(std::string_view name, const char* arguments) {
    return invoke_command(name, Json::parse(arguments), context_);
  }
  std::string rejection(std::string_view name, const char* arguments) {
    const Reply reply = call(name, arguments);
    // A command that answers where an error was expected yields "answered ..." with its value. The
    // comparison then fails with the actual answer in the message, and error_text() is not asked
    // of a reply that holds a value.
    return reply.is_error() ? reply.error_text() : "answered " + to_json_text(reply.json());
  }

  StateObjects states_;
  RecordingApp app_;
  CallContext context_{states_, app_, nullptr};
};

TEST_F(Dispatch, TableHoldsTheThirtyTwoCommands) {
  const std::set<std::string_view> expected = {
      "greet", "app_info", "quit_app", "set_root_dir", "list_tree", "take_pending_open_paths", "open_file",
      "read_file", "write_file", "save_file_as", "close_file", "clear_workspace", "create_file", "create_dir",
      "move_entry", "copy_entry", "delete_entry", "open_file_binary", "read_file_binary", "search_in_folder",
      "replace_in_file", "pty_create", "pty_write", "pty_resize", "pty_kill", "pty_list", "fs_list_dir",
      "fs_read_file", "fs_write_file", "fs_home_dir", "watch_start", "watch_stop"};
  const auto names = command_names();
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()), expected);
  // The set comparison above hides duplicates, since a name listed twice collapses into one
  // element. Comparing the sizes catches that case.
  EXPECT_EQ(names.size(), expected.size());
}

TEST_F(Dispatch, MatchesNamesExactly) {
  // Near misses of real names: other letter case, a space before or after, one letter more or
  // less, dash or camel case in place of the underscore, a trailing newline, and the empty name.
  // None of them may be trimmed or folded into a match.
  for (const char* name : {"Greet", "greet ", " greet", "greetx", "gree", "GREET", "", "app-info", "appInfo",
                           "plugin:store|get", "read_file\n"}) {
    // The two entry points differ for an unknown name: dispatch_command gives back no reply at
    // all, while invoke_command turns that into the "not found" error, repeating the name exactly
    // as it was sent.
    EXPECT_FALSE(dispatch_command(name, Json::object(), context_).has_value()) << name;
    EXPECT_EQ(call(name, "{}").error_text(), "Command " + std::string(name) + " not found");
  }
}

TEST_F(Dispatch, ShellCommandsAnswer) {
  EXPECT_EQ(to_json_text(call("app_info", "{}").json()),
            R"({"name":"app","version":"0.4.0","os":"linux","arch":"x86_64"})");
  const auto greeting = call("greet", R"({"name":"Ada"})").json().get<std::string>();
  // Only the start of the greeting is fixed here, so the text after the name can change without
  // breaking this test.
  EXPECT_TRUE(greeting.starts_with("Hello, Ada!")) << greeting;
  // Checked before quit_app runs, to show that the earlier commands did not ask the app to exit;
  // afterwards exactly one exit with status 0 must be on record.
  EXPECT_TRUE(app_.statuses.empty());
  EXPECT_TRUE(call("quit_app", "{}").json().is_null());
  EXPECT_EQ(app_.statuses, std::vector<int>{0});
}

// One row of the rejection table. The name also becomes part of the googletest test name, so it
// must be unique and made of letters, digits and underscores only.
struct RejectionCase {
  const char* name;
  const char* command;
  const char* arguments;
  const char* expected;
};

// googletest finds this overload through the namespace of the type and uses it to print the
// parameter. Without it, failures would show the raw bytes of the struct, which are just pointers.
void PrintTo(const RejectionCase& c, std::ostream* out) { *out << c.name; }

// Arguments are checked in the table's order, not in the order of the JSON keys, and the first bad
// one decides the text. For example, move_entry with {} names only `from`; once `from` is given,
// `to` is named. A number of the right kind but out of range is an "invalid value" (70000 is above
// the u16 limit of 65535), while a wrong kind, such as 1.5 for a u32, is an "invalid type". A
// channel string in the wrong format has its own wording, without the argument or command name.
const RejectionCase kRejections[] = {
    {"missing_path", "read_file", "{}",
     "invalid args `path` for command `read_file`: command read_file missing required key path"},
    {"arguments_not_an_object", "read_file", "[]",
     "invalid args `path` for command `read_file`: command read_file missing required key path"},
    {"only_the_first_missing_key", "move_entry", "{}",
     "invalid args `from` for command `move_entry`: command move_entry missing required key from"},
    {"second_key_after_a_good_first", "move_entry", R"({"from":"/a"})",
     "invalid args `to` for command `move_entry`: command move_entry missing required key to"},
    {"first_bad_of_two_bad", "set_root_dir", R"({"path":1})",
     "invalid args `path` for command `set_root_dir`: invalid type: integer `1`, expected a string"},
    {"bool_after_good_string", "set_root_dir", R"({"path":"/w","showHidden":"yes"})",
     "invalid args `showHidden` for command `set_root_dir`: invalid type: string \"yes\", expected a boolean"},
    {"null_string", "write_file", R"({"path":"/a","content":null})",
     "invalid args `content` for command `write_file`: invalid type: null, expected a string"},
    {"u16_too_large", "pty_resize", R"({"id":1,"cols":70000,"rows":24})",
     "invalid args `cols` for command `pty_resize`: invalid value: integer `70000`, expected u16"},
    {"u16_negative", "pty_resize", R"({"id":1,"cols":-1,"rows":24})",
     "invalid args `cols` for command `pty_resize`: invalid value: integer `-1`, expected u16"},
    {"u32_fraction", "pty_kill", R"({"id":1.5})",
     "invalid args `id` for command `pty_kill`: invalid type: floating point `1.5`, expected u32"},
    {"optional_wrong_type", "pty_create", R"({"cols":80,"rows":24,"shell":5,"onEvent":"__CHANNEL__:1"})",
     "invalid args `shell` for command `pty_create`: invalid type: integer `5`, expected a string"},
    {"bad_size_before_bad_channel", "pty_create", R"({"cols":-1,"rows":24,"onEvent":"x"})",
     "invalid args `cols` for command `pty_create`: invalid value: integer `-1`, expected u16"},
    {"channel_not_a_reference", "pty_create", R"({"cols":80,"rows":24,"onEvent":"x"})",
     "invalid channel value `x`, expected a string in the `__CHANNEL__:ID` format"},
    {"channel_missing", "watch_start", R"({"path":"/w"})",
     "invalid args `onEvent` for command `watch_start`: command watch_start missing required key onEvent"},
    {"channel_not_a_string", "watch_start", R"({"path":"/w","onEvent":3})",
     "invalid args `onEvent` for command `watch_start`: invalid type: integer `3`, expected a string"},
    {"channel_without_number", "watch_start", R"({"path":"/w","onEvent":"__CHANNEL__:"})",
     "invalid channel value `__CHANNEL__:`, expected a string in the `__CHANNEL__:ID` format"},
    {"optional_bool_wrong_type", "watch_start", R"({"path":"/w","recursive":1,"onEvent":"__CHANNEL__:1"})",
     "invalid args `recursive` for command `watch_start`: invalid type: integer `1`, expected a boolean"},
    {"list_with_fraction", "replace_in_file",
     R"({"path":"/a","query":"q","caseSensitive":true,"wholeWord":false,"isRegex":false,"replacement":"","occurrences":[1.5]})",
     "invalid args `occurrences` for command `replace_in_file`: invalid type: floating point `1.5`, expected u32"},
    {"list_with_negative", "replace_in_file",
     R"({"path":"/a","query":"q","caseSensitive":true,"wholeWord":false,"isRegex":false,"replacement":"","occurrences":[-1]})",
     "invalid args `occurrences` for command `replace_in_file`: invalid value: integer `-1`, expected u32"},
    {"search_reads_in_table_order", "search_in_folder",
     R"({"query":"q","caseSensitive":true,"wholeWord":false,"isRegex":false,"includeGlobs":"","showHidden":1})",
     "invalid args `excludeGlobs` for command `search_in_folder`: command search_in_folder missing required key "
     "excludeGlobs"},
    {"greet_without_name", "greet", "{}",
     "invalid args `name` for command `greet`: command greet missing required key name"},
};

// Adds the table row to the fixture, so that the parameterised test can use rejection() with fresh
// states for each row.
class DispatchRejection : public Dispatch, public testing::WithParamInterface<RejectionCase> {};

TEST_P(DispatchRejection, ReportsTheFirstBadArgument) {
  const auto& c = GetParam();
  // If the command accepts the arguments, the left side starts with "answered", which matches no
  // row, so a missing rejection fails here too.
  EXPECT_EQ(rejection(c.command, c.arguments), c.expected);
}

// The generator replaces the default numeric suffixes with the row names, so a failing row can be
// found and run by its name.
INSTANTIATE_TEST_SUITE_P(Table, DispatchRejection, testing::ValuesIn(kRejections),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls that are well-formed reach their command: whatever it answers, it is no argument error.
TEST_F(Dispatch, WellFormedCallsPassTheReader) {
  // Values at the edge of what the reader must accept: 4000000000 fits a u32 (limit 4294967295)
  // but not a signed 32-bit integer, zero is a valid u16, null stands for a left-out optional
  // value, and unknown keys such as "extra" are ignored.
  const std::pair<const char*, const char*> calls[] = {
      {"pty_resize", R"({"id":4000000000,"cols":80,"rows":0})"},
      {"pty_create", R"({"cols":1,"rows":1,"cwd":null,"shell":null,"onEvent":"__CHANNEL__:9","extra":1})"},
      {"watch_stop", R"({"id":4000000000})"},
      {"replace_in_file",
       R"({"path":"/nowhere/a.md","query":"q","caseSensitive":true,"wholeWord":false,"isRegex":false,"replacement":"","occurrences":null,"includeGlobs":"*"})"},
      {"read_file", R"({"path":"/nowhere/a.md"})"},
  };
  for (const auto& [command, arguments] : calls) {
    const auto text = rejection(command, arguments);
    // The ids and paths name nothing that exists, so a command may well answer with an error of
    // its own. Only the two prefixes used for argument errors count as a failure.
    EXPECT_FALSE(text.starts_with("invalid args") || text.starts_with("invalid channel")) << command << ": " << text;
  }
}

// The reader hands each converted value to the command in the table's order, states at their place.
TEST_F(Dispatch, ReaderPassesValuesInOrder) {
  // The cwd key is left out and shell is null: two ways of giving no value, which must both arrive
  // as an empty optional.
  const Json arguments = Json::parse(R"({"cols":80,"rows":0,"shell":null,"onEvent":"__CHANNEL__:12"})");
  const args::Reader reader("pty_create", arguments, context_);
  pty::PtyManager* seen_state = nullptr;
  std::string seen;
  // The descriptors after the lambda are matched to its parameters by position, so the two lists
  // have to keep the same order and types. The state descriptor takes no key from the JSON.
  const Reply reply = args::call_with(
      reader,
      [&](pty::PtyManager& state, std::uint16_t cols, std::uint16_t rows, std::optional<std::string> cwd,
          std::optional<std::string> shell, Channel channel) {
        // The address is kept, not a copy, so the check below can tell that the command works on
        // the very manager owned by states_.
        seen_state = &state;
        seen = std::to_string(cols) + "x" + std::to_string(rows) + (cwd ? " cwd" : " -") + (shell ? " shell" : " -") +
               " #" + std::to_string(channel.id());
        return Reply::null();
      },
      args::State<pty::PtyManager>{}, args::U16{"cols"}, args::U16{"rows"}, args::OptString{"cwd"},
      args::OptString{"shell"}, args::ChannelArg{"onEvent"});
  EXPECT_TRUE(reply.is_value());
  EXPECT_EQ(seen_state, &states_.pty);
  // Read from left to right: cols 80, rows 0, no cwd, no shell, channel 12. The zero comes through
  // unchanged, so the reader does not clamp sizes.
  EXPECT_EQ(seen, "80x0 - - #12");
}

TEST_F(Dispatch, CommandIsNotCalledAfterABadArgument) {
  // Only path is wrong. The channel is valid and recursive may be left out, so the error can come
  // from nothing but the first argument.
  const Json arguments = Json::parse(R"({"path":7,"onEvent":"__CHANNEL__:1"})");
  const args::Reader reader("watch_start", arguments, context_);
  bool called = false;
  const Reply reply = args::call_with(
      reader,
      [&](watcher::WatchManager&, std::string, std::optional<bool>, Channel) {
        called = true;
        return Reply::null();
      },
      args::State<watcher::WatchManager>{}, args::String{"path"}, args::OptBool{"recursive"},
      args::ChannelArg{"onEvent"});
  // The error text alone would not show this: a command that ran before the reader gave up could
  // already have had side effects.
  EXPECT_FALSE(called);
  EXPECT_EQ(reply.error_text(), "invalid args `path` for command `watch_start`: invalid type: integer `7`, expected a string");
}

TEST(Guarded, TurnsAnEscapingExceptionIntoTheCallsError) {
  // The text of a standard exception is appended to the prefix. A thrown int carries no text, so
  // only the bare prefix is left, and a normal reply passes through untouched.
  EXPECT_EQ(guarded([]() -> Reply { throw std::runtime_error("boom"); }).error_text(), "internal error: boom");
  EXPECT_EQ(guarded([]() -> Reply { throw 7; }).error_text(), "internal error");
  EXPECT_TRUE(guarded([] { return Reply::null(); }).json().is_null());
}

TEST(Guarded, LeavesALockHeldByTheFailingCommandPoisoned) {
  ruvo::RuvoState state;
  const Reply reply = guarded([&]() -> Reply {
    // The lock is still held when the exception leaves the lambda, so it is let go during
    // unwinding rather than by a normal return.
    auto held = state.root_dir.lock();
    throw std::runtime_error("failed while holding the root");
  });
  EXPECT_EQ(reply.error_text(), "internal error: failed while holding the root");
  // After that, reading root_dir reports an error in place of a value that may be half changed.
  // The poisoning belongs to the one lock: opened_file, which the lambda never locked, can still
  // be read.
  EXPECT_EQ(state.root_dir.copy().error(), "lockPoisoned");
  EXPECT_TRUE(state.opened_file.copy().ok());
}

// Searches and replaces take the search lane; a search that arrives while an older one waits or
// runs makes that one stop and answer what it has found, marked incomplete.
TEST_F(Dispatch, ANewerSearchStopsTheOlderOne) {
  test_util::TempTree tree;
  tree.file("a.md", "cat\n");
  // Dumping the path as JSON adds the quotes and escapes it needs, so it can be joined into the
  // argument text below.
  const std::string root = Json(tree.root()).dump();
  ASSERT_FALSE(call("set_root_dir", ("{\"path\":" + root + ",\"showHidden\":false}").c_str()).is_error());
  EXPECT_EQ(arrive_command("read_file", states_), shell::Lane::main);
  EXPECT_EQ(arrive_command("replace_in_file", states_), shell::Lane::search);
  const char* search = R"({"query":"cat","caseSensitive":false,"wholeWord":false,"isRegex":false,)"
                       R"("includeGlobs":"","excludeGlobs":"","showHidden":false})";
  // Two searches arrive before either has run. The first call below therefore belongs to the older
  // arrival, which is already outdated when it starts, and the second call belongs to the newer
  // one. This gives the overlap without threads, and it depends on arrivals and calls keeping the
  // same order.
  EXPECT_EQ(arrive_command("search_in_folder", states_), shell::Lane::search);
  EXPECT_EQ(arrive_command("search_in_folder", states_), shell::Lane::search);
  // The tree does hold a match, so the empty list comes from the search being stopped; it is still
  // an answer, not an error.
  EXPECT_EQ(to_json_text(call("search_in_folder", search).json()),
            R"({"files":[],"matchCount":0,"truncated":false,"incomplete":true})");
  // The newest search runs to its end and finds the single "cat" in a.md.
  const Reply newer = call("search_in_folder", search);
  EXPECT_EQ(newer.json()["matchCount"], 1);
  EXPECT_EQ(newer.json()["incomplete"], false);
  // Closing stops every search until the program goes on.
  states_.ruvo.searches.close();
  EXPECT_EQ(call("search_in_folder", search).json()["incomplete"], true);
  states_.ruvo.searches.reopen();
  EXPECT_EQ(call("search_in_folder", search).json()["incomplete"], false);
}

}  // namespace
}  // namespace app_lib
