// The search answer written out by hand is the text of the value the page reads.
#include "ruvo/search_answer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.hpp"

namespace app_lib::ruvo {
namespace {

// The answer built as a value, member by member.
Json as_value(const SearchResponse& response) {
  // Starting from an explicit array keeps the member a list even when the response has no files.
  Json files = Json::array();
  for (const SearchFileResult& file : response.files) {
    Json lines = Json::array();
    for (const SearchLine& line : file.lines) {
      Json ranges = Json::array();
      // A range becomes a pair of numbers: for the line a cat, the range from 2 to 5 is written as
      // [2,5], with the end just past the last letter.
      for (const auto& [start, end] : line.ranges) ranges.push_back(Json::array({start, end}));
      Json entry = Json::object();
      entry["line"] = line.line;
      entry["text"] = line.text;
      entry["ranges"] = ranges;
      // An unset start leaves the member out instead of writing null; only the case with the cut
      // line, which gives 3998, has it.
      if (line.text_start) entry["textStart"] = *line.text_start;
      lines.push_back(entry);
    }
    Json entry = Json::object();
    entry["path"] = file.path;
    entry["lines"] = lines;
    files.push_back(entry);
  }
  // Members are added in the order the answer's text shows them: files, matchCount, truncated,
  // incomplete.
  Json out = Json::object();
  out["files"] = files;
  out["matchCount"] = response.match_count;
  out["truncated"] = response.truncated;
  out["incomplete"] = response.incomplete;
  return out;
}

// The responses below are filled by position, so reordering the members of SearchResponse would
// change what the cases mean. Trailing members left out keep their defaults.
struct AnswerCase {
  const char* name;
  SearchResponse response;
};

TEST(SearchAnswer, IsTheTextOfTheAnswersValue) {
  const std::vector<AnswerCase> cases = {
      {"no files", {}},
      {"truncated", {{}, 10000, true}},
      {"incomplete", {{}, 0, false, true}},
      {"a long line sent cut", {{{"/w/a.md", {{1, "cat", {{4000, 4003}}, 3998}}}}, 1, false, true}},
      {"a match with its context lines",
       {{{"/w/a.md",
          {{1, "before", {}}, {2, "a cat", {{2, 5}}}, {3, "", {}}}}},
        1,
        false}},
      {"several files and ranges",
       {{{"/w/a.md", {{4, "cat cat", {{0, 3}, {4, 7}}}}}, {"/w/b/c.txt", {{1, "cat", {{0, 3}}}}}}, 3, false}},
      {"texts that need escaping",
       {{{"/w/\"quoted\" \\ dir/\xE6\x9D\xB1\xE4\xBA\xAC.md",
          {{7, "tab\there \"cat\" back\\slash \x01 \xF0\x9F\x98\x80 cat\r", {{22, 25}, {31, 34}}}}}},
        2,
        false}},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Text is compared rather than values, so spacing, member order and the escaping of quotes,
    // backslashes and control characters all have to agree.
    EXPECT_EQ(search_answer_json(c.response), to_json_text(as_value(c.response)));
  }
}

}  // namespace
}  // namespace app_lib::ruvo
