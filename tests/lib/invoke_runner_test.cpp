// The headless runner's line protocol, in process and as the real build/ruvo-invoke.
#include "lib/invoke_runner.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "common/invoke_session.hpp"

namespace app_lib {
namespace {

// Runs the whole protocol in memory: the input text is fed in as standard input would be, and the
// output is cut at line ends, so each element is one answer. The run must also end with status 0,
// whatever the lines held.
std::vector<std::string> run_lines(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  EXPECT_EQ(run_invoke(in, out), 0);
  std::vector<std::string> lines;
  std::istringstream reader(out.str());
  for (std::string line; std::getline(reader, line);) lines.push_back(line);
  return lines;
}

TEST(InvokeRunner, AnswersEachLineInOrder) {
  const auto lines = run_lines(
      "{\"id\":1,\"cmd\":\"app_info\"}\n"
      "\n"
      "{\"id\":\"two\",\"cmd\":\"greet\",\"args\":{\"name\":\"Ada\"}}\n"
      "{\"id\":3,\"cmd\":\"nope\",\"args\":{}}\n"
      "{\"id\":4,\"cmd\":\"__sleep\",\"args\":{\"ms\":5}}\n"
      "not json\n"
      "{\"id\":5}\n");
  // Seven lines go in and six answers come out, because the blank line is skipped without one.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], R"({"id":1,"ok":{"name":"app","version":"0.4.0","os":"linux","arch":"x86_64"}})");
  EXPECT_TRUE(lines[1].starts_with(R"({"id":"two","ok":"Hello, Ada!)")) << lines[1];
  EXPECT_EQ(lines[2], R"({"id":3,"err":"Command nope not found"})");
  EXPECT_EQ(lines[3], R"({"id":4,"ok":null})");
  // No id can be read from a line that is not JSON, so the answer carries null. The next line is
  // an object without a command, so its id 5 is kept. Neither stops the run.
  EXPECT_EQ(lines[4], R"({"id":null,"err":"invalid request: expected one JSON object per line"})");
  EXPECT_EQ(lines[5], R"({"id":5,"err":"invalid request: missing string \"cmd\""})");
}

TEST(InvokeRunner, SleepTakesOnlyAWholeNumberOfMilliseconds) {
  struct Case {
    const char* name;
    const char* args;
    const char* answer;
  };
  // Leaving ms out and giving a negative number both mean no wait, but an explicit null is
  // refused: it is not treated like a missing key.
  const Case cases[] = {
      {"a whole number waits", R"({"ms":1})", R"({"id":1,"ok":null})"},
      {"no ms waits not at all", R"({})", R"({"id":1,"ok":null})"},
      {"a negative number waits not at all", R"({"ms":-5})", R"({"id":1,"ok":null})"},
      {"a string is refused", R"({"ms":"5"})",
       R"({"id":1,"err":"invalid request: \"ms\" must be a whole number of milliseconds"})"},
      {"a fraction is refused", R"({"ms":0.5})",
       R"({"id":1,"err":"invalid request: \"ms\" must be a whole number of milliseconds"})"},
      {"null is refused", R"({"ms":null})",
       R"({"id":1,"err":"invalid request: \"ms\" must be a whole number of milliseconds"})"},
  };
  for (const Case& c : cases) {
    // A second request follows every case, to show that a refused sleep does not end the run.
    const auto lines = run_lines(std::string(R"({"id":1,"cmd":"__sleep","args":)") + c.args + "}\n" +
                                 R"({"id":2,"cmd":"greet","args":{"name":"Ada"}})" + "\n");
    ASSERT_EQ(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines[0], c.answer) << c.name;
    EXPECT_TRUE(lines[1].starts_with(R"({"id":2,"ok":"Hello, Ada!)")) << c.name << ": the runner goes on";
  }
}

TEST(InvokeRunner, QuitAppEndsTheRun) {
  const auto lines = run_lines(
      "{\"id\":1,\"cmd\":\"quit_app\"}\n"
      "{\"id\":2,\"cmd\":\"app_info\"}\n");
  // The second request is already in the input, yet it gets no answer: reading stops once quit_app
  // has been answered.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"({"id":1,"ok":null})");
}

TEST(InvokeRunnerProcess, SpeaksTheProtocolAndExitsCleanly) {
  ruvo_test::InvokeSession runner;
  // The session numbers its requests itself, starting at 1, which is why the id is part of the
  // expected text.
  EXPECT_EQ(runner.call("app_info").dump(), R"({"id":1,"ok":{"name":"app","version":"0.4.0","os":"linux","arch":"x86_64"}})");
  EXPECT_EQ(runner.call("Greet", {{"name", "Ada"}})["err"], "Command Greet not found");
  EXPECT_EQ(runner.call("read_file")["err"],
            "invalid args `path` for command `read_file`: command read_file missing required key path");
  EXPECT_EQ(runner.call("watch_start", {{"path", "/tmp"}, {"onEvent", "channel-1"}})["err"],
            "invalid channel value `channel-1`, expected a string in the `__CHANNEL__:ID` format");
  // The rejected calls above must leave no mark on the exit status.
  EXPECT_EQ(runner.finish(), 0);
}

TEST(InvokeRunnerProcess, QuitAppExitsWithZero) {
  ruvo_test::InvokeSession runner;
  // The answer has to reach the caller before the process ends, otherwise there would be nothing
  // to read here.
  EXPECT_TRUE(runner.call("quit_app")["ok"].is_null());
  EXPECT_EQ(runner.finish(), 0);
}

}  // namespace
}  // namespace app_lib
