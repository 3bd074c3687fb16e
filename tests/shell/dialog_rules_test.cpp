/*
 * Checks the rules behind the file dialogs without opening one: how a file extension becomes a
 * glob pattern, how the JSON arguments become DialogOptions or a named error, and where a folder
 * chooser starts. The last test covers DialogAnswers, which hands out prepared answers from a JSON
 * file in place of a user's choice.
 */
#include "shell/dialog_rules.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace app_lib::shell {
namespace {

// Each letter becomes a pair of both cases, so md gives [mM][dD]. A glob character goes into
// brackets to stand for itself, so a? gives [aA][?], while a lone * stays the pattern for
// everything.
TEST(DialogRules, ExtensionPatternsIgnoreLetterCase) {
  const struct {
    const char* name;
    const char* extension;
    const char* pattern;
  } cases[] = {
      {"markdown", "md", "*.[mM][dD]"},
      {"digits stay", "mp4", "*.[mM][pP]4"},
      {"everything", "*", "*"},
      {"glob characters escaped", "a?", "*.[aA][?]"},
  };
  for (const auto& c : cases) EXPECT_EQ(extension_pattern(c.extension), c.pattern) << c.name;
}

TEST(DialogRules, OptionsKeepFilterOrder) {
  const auto options = read_dialog_options(Json::parse(
      R"({"options":{"directory":false,"multiple":true,"title":"Open","filters":[{"name":"Markdown","extensions":["md","markdown"]},{"name":"All","extensions":["*"]}]}})"));
  ASSERT_TRUE(options.ok());
  EXPECT_TRUE(options.value().multiple);
  EXPECT_EQ(options.value().title, "Open");
  ASSERT_EQ(options.value().filters.size(), 2u);
  EXPECT_EQ(options.value().filters[0].name, "Markdown");
  EXPECT_EQ(options.value().filters[0].extensions, (std::vector<std::string>{"md", "markdown"}));
  EXPECT_FALSE(read_dialog_options(Json::parse(R"({"options":{"title":5}})")).ok());
}

TEST(DialogRules, OptionsOfTheWrongTypeAreRefusedWithTheirName) {
  const struct {
    const char* name;
    const char* arguments;
    const char* error;
  } cases[] = {
      {"directory as text", R"({"options":{"directory":"yes"}})",
       "invalid dialog option `directory`: expected a boolean"},
      {"multiple as a number", R"({"options":{"multiple":1}})", "invalid dialog option `multiple`: expected a boolean"},
      {"title as a number", R"({"options":{"title":5}})", "invalid dialog option `title`: expected a string"},
  };
  for (const auto& c : cases) {
    const auto options = read_dialog_options(Json::parse(c.arguments));
    ASSERT_FALSE(options.ok()) << c.name;
    EXPECT_EQ(options.error(), c.error) << c.name;
  }
  // Null counts as not given and leaves the default of false; only a value of another type is an
  // error.
  const auto unset = read_dialog_options(Json::parse(R"({"options":{"directory":null,"multiple":null}})"));
  ASSERT_TRUE(unset.ok());
  EXPECT_FALSE(unset.value().directory);
  EXPECT_FALSE(unset.value().multiple);
}

TEST(DialogRules, AFolderChooserStartsInTheOpenFolderOrTheHomeFolder) {
  const auto options = [](bool directory, std::optional<std::string> default_path) {
    DialogOptions made;
    made.directory = directory;
    made.default_path = std::move(default_path);
    return made;
  };
  const struct {
    const char* name;
    DialogOptions given;
    std::optional<std::string> open_folder;
    std::optional<std::string> start;
  } cases[] = {
      {"a folder open", options(true, std::nullopt), "/home/ada/notes", "/home/ada/notes"},
      {"no folder open", options(true, std::nullopt), std::nullopt, "/home/ada"},
      {"a path given", options(true, "/srv/docs"), "/home/ada/notes", "/srv/docs"},
      {"a file chooser keeps its own start", options(false, std::nullopt), "/home/ada/notes", std::nullopt},
  };
  // A given path wins, then the open folder, then the home folder. This holds for folder choosers
  // only: a file chooser without a path keeps it unset even when a folder is open.
  for (const auto& c : cases) {
    EXPECT_EQ(with_start_folder(c.given, c.open_folder, "/home/ada").default_path, c.start) << c.name;
  }
}

// Each call to next() takes one entry of the array. A null entry, the end of the list and a
// missing file all give the same null, so a caller cannot tell them apart.
TEST(DialogRules, TestDoubleAnswersInOrderThenNull) {
  testing::TempFolder folder;
  folder.write("answers.json", R"(["/tmp/a.md", null, ["/tmp/b.md", "/tmp/c.md"]])");
  DialogAnswers answers(folder.file("answers.json"));
  EXPECT_EQ(answers.next(), "/tmp/a.md");
  EXPECT_EQ(answers.next(), nullptr);
  EXPECT_EQ(answers.next(), Json::parse(R"(["/tmp/b.md","/tmp/c.md"])"));
  EXPECT_EQ(answers.next(), nullptr);
  DialogAnswers missing(folder.file("none.json"));
  EXPECT_EQ(missing.next(), nullptr);
}

}  // namespace
}  // namespace app_lib::shell
