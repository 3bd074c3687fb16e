// The two search commands on the workspace state: the root's lock and mode come first.
#include "ruvo/search_commands.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ruvo/commands.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::ruvo {
namespace {

using test_util::TempTree;

// Calls the search and replace commands directly on a RuvoState, without a runner process. The
// small helpers fix the options that do not matter here, and text_of turns an error or a JSON
// value into one string, so both kinds of answer fit the same table. Each test first brings the
// state into shape through set_root_dir or open_file, then checks the answers and the bytes on
// disk.
Reply search(const std::string& query, RuvoState& state) {
  return search_in_folder(query, true, false, false, "", "", false, state.searches.start(), state);
}

Reply replace(const std::string& path, const std::string& query, RuvoState& state) {
  return replace_in_file(path, query, true, false, false, "dog", std::nullopt, state);
}

std::string text_of(const Reply& reply) { return reply.is_error() ? reply.error_text() : reply.json().dump(); }

struct StateCase {
  const char* name;
  std::function<void(RuvoState&, const TempTree&)> prepare;
  std::string search_answer;
  std::string replace_answer;
};

// The queries are empty, and with a folder open both commands answer them with an empty result.
// The errors in the other cases therefore show that the root is checked before the query is found
// empty.
TEST(SearchCommands, TheRootComesFirst) {
  const std::vector<StateCase> cases = {
      {"nothing open", [](RuvoState&, const TempTree&) {}, "noWorkspace", "noWorkspace"},
      {"single-file mode, even for the opened file",
       [](RuvoState& s, const TempTree& t) { ASSERT_TRUE(open_file(t.path("a.md"), s).is_value()); }, "noWorkspace",
       "noWorkspace"},
      {"a poisoned root lock",
       [](RuvoState& s, const TempTree& t) {
         // A folder is opened first, so the answer cannot be the one for a missing root.
         ASSERT_TRUE(set_root_dir(t.root(), false, s).is_value());
         try {
           auto guard = s.root_dir.lock();
           // The throw destroys the guard while the stack unwinds, which is what poisons the lock;
           // leaving the block normally would not.
           throw std::runtime_error("fault");
         } catch (const std::runtime_error&) {
         }
       },
       "lockPoisoned", "lockPoisoned"},
      {"a folder open",
       [](RuvoState& s, const TempTree& t) { ASSERT_TRUE(set_root_dir(t.root(), false, s).is_value()); },
       R"({"files":[],"matchCount":0,"truncated":false,"incomplete":false})", R"({"replacedCount":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.file("a.md", "cat");
    RuvoState state;
    // An ASSERT that fails inside prepare leaves only that lambda, so the calls below still run on
    // the unprepared state.
    c.prepare(state, tree);
    EXPECT_EQ(text_of(search("", state)), c.search_answer);
    EXPECT_EQ(text_of(replace(tree.path("a.md"), "", state)), c.replace_answer);
    EXPECT_EQ(test_util::read_bytes(tree.path("a.md")), "cat");
  }
}

TEST(SearchCommands, ASearchUsesTheRootAsItWasWhenTheCallBegan) {
  TempTree first;
  TempTree second;
  first.file("a.md", "cat");
  second.file("b.md", "cat");
  RuvoState state;
  ASSERT_TRUE(set_root_dir(first.root(), false, state).is_value());
  const Reply answer = search("cat", state);
  ASSERT_TRUE(answer.is_value());
  EXPECT_EQ(answer.json()["files"][0]["path"], first.root() + "/a.md");
  ASSERT_TRUE(set_root_dir(second.root(), false, state).is_value());
  EXPECT_EQ(search("cat", state).json()["files"][0]["path"], second.root() + "/b.md");
  // The file still exists and holds cat, but the root has moved to the second folder, so its path
  // is now refused.
  EXPECT_EQ(text_of(replace(first.path("a.md"), "cat", state)), "outside");
  EXPECT_EQ(text_of(replace(second.path("b.md"), "cat", state)), R"({"replacedCount":1})");
  EXPECT_EQ(test_util::read_bytes(second.path("b.md")), "dog");
}

}  // namespace
}  // namespace app_lib::ruvo
