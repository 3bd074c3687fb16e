// The project search over real folders: walk order, filters, skips, the match budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "ruvo/document_io.hpp"
#include "ruvo/search_files.hpp"
#include "ruvo/search_text.hpp"
#include "support_util/temp_tree.hpp"

namespace app_lib::ruvo {
namespace {

using test_util::TempTree;

// Only the query and case sensitivity are set here; every other option keeps its SearchOptions
// default until a test overrides it. Matching is case-sensitive, so a test about ignoring case has
// to switch that off itself.
SearchOptions query(std::string text) {
  SearchOptions options;
  options.query = std::move(text);
  options.case_sensitive = true;
  return options;
}

// Keeps the order of the response, so each comparison against a list checks the walk order as well
// as which files were found.
std::vector<std::string> relative_paths(const SearchResponse& response, const std::string& root) {
  std::vector<std::string> paths;
  for (const auto& file : response.files) paths.push_back(relative_search_path(file.path, root));
  return paths;
}

std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(CollectSearchFiles, SubFoldersBeforeOwnFilesEachInNameOrder) {
  TempTree tree;
  for (const char* name : {"a.md", "Z.txt", "b/c.md", "b/d/e.md", "x.png", "B/f.md", "A.md"}) tree.file(name, "x");
  std::vector<std::string> files;
  collect_search_files(tree.root(), false, files);
  std::vector<std::string> relative;
  for (const auto& path : files) relative.push_back(relative_search_path(path, tree.root()));
  // Case is ignored when ordering names and breaks ties with the capital first: B before b, A.md
  // before a.md, and both before Z.txt. In every folder the sub-folders come first, so b/d/e.md
  // precedes b/c.md. The image x.png is not collected at all. The fixture needs a case-sensitive
  // file system, since B and b must be two folders.
  EXPECT_EQ(relative, (std::vector<std::string>{"B/f.md", "b/d/e.md", "b/c.md", "A.md", "a.md", "Z.txt"}));
  EXPECT_EQ(files.front(), tree.root() + "/B/f.md");
}

TEST(CollectSearchFiles, AnUnlistableRootGivesNothing) {
  TempTree tree;
  std::vector<std::string> files;
  // The walk has no error result: a root that cannot be listed leaves the vector as it was, here
  // empty.
  collect_search_files(tree.path("missing"), false, files);
  EXPECT_TRUE(files.empty());
}

struct WalkCase {
  const char* name;
  bool show_hidden;
  std::vector<std::string> expected;
};

TEST(SearchFolder, SkipsHiddenToolFoldersLinksAndOtherKinds) {
  TempTree tree;
  // Every file holds the query text, so a path absent from the answer was left out by the walk and
  // not by the matcher. Dist/big.md beside dist/d.md shows that tool folder names are compared
  // with case, while notes.MD shows that extensions are not.
  for (const char* name : {"keep.md", ".notes/n.md", ".git/g.md", "node_modules/m.md", "dist/d.md", "target/t.md",
                           ".hidden.md", "Dist/big.md", "image.svg", "notes.MD", "data.yml", "readme"}) {
    tree.file(name, "cat");
  }
  tree.link("linked.md", tree.path("keep.md"));
  tree.link("linkdir", tree.path("Dist"));
  const std::vector<WalkCase> cases = {
      {"hidden names left out", false, {"Dist/big.md", "data.yml", "keep.md", "notes.MD"}},
      {"hidden names searched on request, tool folders never",
       true,
       {".notes/n.md", "Dist/big.md", ".hidden.md", "data.yml", "keep.md", "notes.MD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions options = query("cat");
    options.show_hidden = c.show_hidden;
    auto response = search_folder(tree.root(), options);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(relative_paths(response.value(), tree.root()), c.expected);
  }
}

struct FilterCase {
  const char* name;
  std::string include;
  std::string exclude;
  std::vector<std::string> expected;
};

TEST(SearchFolder, IncludeAndExcludeListsFilterTheRelativePath) {
  TempTree tree;
  // The JSON files lie at the root, one folder down and two folders down, and docs appears both at
  // the root and below x, so a pattern that worked only at the top level would fail a case.
  for (const char* name : {"docs/a.md", "x/docs/b.md", "a.md", "c.json", "deep/er/d.json", "docs/e.json"}) {
    tree.file(name, "cat");
  }
  const std::vector<FilterCase> cases = {
      {"include keeps the folder at any depth", "docs", "", {"docs/a.md", "docs/e.json", "x/docs/b.md"}},
      {"exclude drops JSON at any depth", "", "*.json", {"docs/a.md", "x/docs/b.md", "a.md"}},
      {"both: included and not excluded", "docs", "*.json", {"docs/a.md", "x/docs/b.md"}},
      {"blank lists filter nothing",
       " , ",
       ",",
       {"deep/er/d.json", "docs/a.md", "docs/e.json", "x/docs/b.md", "a.md", "c.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions options = query("cat");
    // Both lists are comma-separated strings. Entries that are blank once split count as no
    // filter, so " , " lets everything through instead of including nothing.
    options.include_globs = c.include;
    options.exclude_globs = c.exclude;
    auto response = search_folder(tree.root(), options);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(relative_paths(response.value(), tree.root()), c.expected);
  }
}

TEST(SearchFolder, SizeLimitAndInvalidUtf8) {
  TempTree tree;
  const std::string body = "cat\n";
  // The filler brings this file to exactly 2097152 bytes, the largest size still searched; the
  // next one is a single byte longer and is skipped. Both start with a matching line, so only
  // their size can tell them apart.
  tree.file("a/exact.md", body + std::string(2097152 - body.size(), 'x'));
  tree.file("b/over.md", body + std::string(2097153 - body.size(), 'x'));
  // The byte 0xFF never occurs in UTF-8. It stands on the line after the match, yet the whole file
  // is dropped, without an error for the search.
  tree.file("c/bad.md", "cat\n\xff\n");
  tree.file("d/good.md", "cat");
  auto response = search_folder(tree.root(), query("cat"));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(relative_paths(response.value(), tree.root()), (std::vector<std::string>{"a/exact.md", "d/good.md"}));
}

TEST(SearchFolder, TheBudgetEndsTheAnswerAtExactly10000) {
  TempTree tree;
  tree.file("a.md", repeat("cat\n", 9998));
  tree.file("b.md", "cat\nx\nx\ncat cat\nx\nx\nx\ncat\ncat\n");
  tree.file("c.md", "cat");
  auto response = search_folder(tree.root(), query("cat"));
  ASSERT_TRUE(response.ok());
  const SearchResponse& r = response.value();
  EXPECT_EQ(r.match_count, 10000U);
  EXPECT_TRUE(r.truncated);
  ASSERT_EQ(relative_paths(r, tree.root()), (std::vector<std::string>{"a.md", "b.md"}));
  // b.md keeps its first two matches and their context only.
  std::vector<std::uint32_t> lines;
  std::size_t ranges = 0;
  for (const auto& line : r.files[1].lines) {
    lines.push_back(line.line);
    ranges += line.ranges.size();
  }
  EXPECT_EQ(lines, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ranges, 1U + 1U);
  EXPECT_EQ(r.files[1].lines[3].ranges.size(), 1U);
}

TEST(SearchFolder, ReachingExactly10000IsTruncatedEvenWithNothingLeft) {
  TempTree tree;
  // All the matches sit on one line, so the budget has to count matches and not matching lines.
  // Truncation means the count reached 10000, whether or not anything was left to find.
  tree.file("a.md", repeat("cat ", 10000));
  auto response = search_folder(tree.root(), query("cat"));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response.value().match_count, 10000U);
  EXPECT_TRUE(response.value().truncated);
  // Writes over the same file with one match fewer, the largest count that is still reported as
  // complete.
  tree.file("a.md", repeat("cat ", 9999));
  response = search_folder(tree.root(), query("cat"));
  EXPECT_EQ(response.value().match_count, 9999U);
  EXPECT_FALSE(response.value().truncated);
}

TEST(SearchFolder, ManyFilesAnswerInWalkOrder) {
  TempTree tree;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    // Starting at 1000 gives every name four digits, so name order equals number order: f1000.md
    // to f1299.md. Every third file matches, which leaves 100 expected paths with gaps between
    // them.
    const std::string name = "f" + std::to_string(1000 + i) + ".md";
    tree.file(name, i % 3 == 0 ? "cat" : "dog");
    if (i % 3 == 0) expected.push_back(name);
  }
  // Repeated because an order that depended on which thread finished first could come out right
  // once by chance.
  for (int round = 0; round < 3; ++round) {
    auto response = search_folder(tree.root(), query("cat"));
    ASSERT_TRUE(response.ok());
    EXPECT_EQ(relative_paths(response.value(), tree.root()), expected);
  }
}

// The plain way: one file after another, every line matched on its own, nothing skipped ahead.
std::vector<SearchFileResult> plain_search(const std::string& root, const SearchOptions& options) {
  // The result is used without a check, so the options passed in must compile. The caller has
  // already asserted that search_folder accepted the same ones.
  auto regex = build_search_regex(options.query, options.case_sensitive, options.whole_word, options.is_regex);
  RegexMatcher matcher(regex.value());
  std::vector<std::string> files;
  collect_search_files(root, options.show_hidden, files);
  std::vector<SearchFileResult> out;
  for (const std::string& path : files) {
    auto bytes = read_file_bytes(path, MAX_DOCUMENT_BYTES);
    // Lossy decoding replaces ill-formed bytes, so the output equals the input only for valid
    // UTF-8. Any other file is passed over, as are files that cannot be read or exceed the size
    // limit.
    if (!bytes.ok() || support::decode_lossy(bytes.value()) != bytes.value()) continue;
    const std::vector<std::string_view> lines = split_lines(bytes.value());
    std::vector<LineMatch> matches;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      (void)for_each_match(matcher, lines[i], [&](MatchSpan span) {
        // Empty matches are dropped, since they have no text to mark. An expression that can match
        // nothing would otherwise report a hit on every line.
        if (span.start != span.end) matches.push_back(LineMatch{i, span});
        return true;
      });
    }
    // No match budget applies here, so the two searches agree only while the test folder stays
    // below 10000 matches. The most common query, "quick", occurs at most once on each of 120
    // times 40 lines, which is 4800 at most.
    if (!matches.empty()) out.push_back(SearchFileResult{path, lines_with_context(lines, matches)});
  }
  return out;
}

// Turns results into text holding path, line number, line and half-open ranges, so one string
// comparison covers all of them and a failure shows readable lines. Context lines appear without a
// range.
std::string describe(const std::vector<SearchFileResult>& files) {
  std::string out;
  for (const auto& file : files) {
    out += file.path + "\n";
    for (const auto& line : file.lines) {
      out += "  " + std::to_string(line.line) + " " + line.text;
      for (const auto& [start, end] : line.ranges)
        out += " [" + std::to_string(start) + "," + std::to_string(end) + ")";
      out += "\n";
    }
  }
  return out;
}

struct PlainCase {
  const char* name;
  std::string query;
  bool case_sensitive;
  bool whole_word;
  bool is_regex;
};

TEST(SearchFolder, AnswersAsAPlainSearchOfOneFileAfterAnother) {
  TempTree tree;
  const std::string cjk = "東京 大阪 京都 ";
  for (int i = 0; i < 120; ++i) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
      // The remainders mix line and file number, so the interesting lines fall at different places
      // in each file instead of always on the same line.
      text += (line + i) % 7 == 0 ? cjk : "the quick brown fox ";
      if ((line * 13 + i) % 29 == 0) text += "Date 2024-05-0" + std::to_string(line % 10) + " ";
      if ((line * 7 + i) % 31 == 0) text += "Ember éMBER ember_ 東京タワー ";
      if ((line + i) % 37 == 0) text += "a-b Kelvin \u212A ";
      text += (i % 4 == 0) ? "\r\n" : "\n";
    }
    // Some files turn ill-formed far from their start, past the first blocks of the check.
    if (i % 9 == 0) text.insert(text.size() / 2, "\xE6\x9D");
    // The file ends inside a four-byte character, right after a date that the date expressions
    // would match. A search that checked the text only up to its last match would wrongly report
    // this file.
    if (i % 11 == 0) text += "2024-01-01 \xF0\x9F\x98";
    tree.file("d" + std::to_string(i % 5) + "/f" + std::to_string(100 + i) + ".md", text);
  }
  const std::vector<PlainCase> cases = {
      {"literal", "quick", true, false, false},
      {"case-insensitive literal", "ember", false, false, false},
      {"whole word", "ember", false, true, false},
      {"expression with a needed byte", "\\d{4}-\\d{2}-\\d{2}", true, false, true},
      {"expression with a needed byte at a word boundary", "\\w-\\w", true, true, true},
      {"expression with first bytes of its own", "[0-9]{4}-", true, false, true},
      {"case-insensitive expression", "k\\w+n", false, false, true},
      {"CJK literal", "東京タワー", true, false, false},
      {"anchored expression", "^\\p{Han}+", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions options = query(c.query);
    options.case_sensitive = c.case_sensitive;
    options.whole_word = c.whole_word;
    options.is_regex = c.is_regex;
    auto response = search_folder(tree.root(), options);
    ASSERT_TRUE(response.ok()) << response.error();
    const std::vector<SearchFileResult> expected = plain_search(tree.root(), options);
    // Two empty answers would compare equal, so this makes sure that each query really finds
    // something.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(describe(response.value().files), describe(expected));
  }
}

TEST(SearchFolder, AMatchTimeFailureSkipsOnlyThatLine) {
  TempTree tree;
  // The 40 letters followed by "b" can be split among the nested repeats in an enormous number of
  // ways, and all of them fail at the end of the line. The matcher gives up at its limit instead
  // of trying them all.
  tree.file("a.md", "aaa\n" + std::string(40, 'a') + "b\naaa\n");
  tree.file("b.md", "aaa\n");
  SearchOptions options = query("(a+)+$");
  options.is_regex = true;
  auto response = search_folder(tree.root(), options);
  ASSERT_TRUE(response.ok());
  const SearchResponse& r = response.value();
  ASSERT_EQ(relative_paths(r, tree.root()), (std::vector<std::string>{"a.md", "b.md"}));
  EXPECT_EQ(r.match_count, 3U);  // lines 1 and 3 of a.md, then b.md; line 2 reaches the match limit
  ASSERT_EQ(r.files[0].lines.size(), 3U);
  EXPECT_EQ(r.files[0].lines[0].ranges.size(), 1U);
  EXPECT_TRUE(r.files[0].lines[1].ranges.empty());
  EXPECT_EQ(r.files[0].lines[2].ranges.size(), 1U);
  EXPECT_FALSE(r.truncated);
  EXPECT_TRUE(r.incomplete);  // the line passed over is not lost without a word
  options.query = "a+$";
  EXPECT_FALSE(search_folder(tree.root(), options).value().incomplete);
}

// The lines left out count file after file; at the one that spends the budget the search ends,
// whichever thread searched which file.
TEST(SearchFolder, TheBudgetOfLinesLeftOutEndsTheSearchWhereItIsSpent) {
  TempTree tree;
  const std::string failing = std::string(40, 'a') + "b\n";
  const std::size_t first = kSearchLeftOutBudget / 2;
  tree.file("a.md", "aaa\n" + repeat(failing, first));
  const std::size_t rest = kSearchLeftOutBudget - first;
  // With a budget of 100, a.md would use 50 and the first block here 49, leaving one. The failing
  // line after the second "aaa" spends it, so the last "aaa" and the whole of c.md are not
  // searched.
  tree.file("b.md", "aaa\n" + repeat(failing, rest - 1) + "aaa\n" + failing + "aaa\n");
  tree.file("c.md", "aaa\n");
  SearchOptions options = query("(a+)+$");
  options.is_regex = true;
  for (int round = 0; round < 3; ++round) {
    auto response = search_folder(tree.root(), options);
    ASSERT_TRUE(response.ok());
    const SearchResponse& r = response.value();
    EXPECT_TRUE(r.incomplete);
    ASSERT_EQ(relative_paths(r, tree.root()), (std::vector<std::string>{"a.md", "b.md"}));
    EXPECT_EQ(r.match_count, 3U);  // a.md's first line, b.md's first line and the one before its last failure
  }
}

TEST(SearchFolder, AStoppedSearchAnswersWhatItFoundIncomplete) {
  TempTree tree;
  tree.file("a.md", "cat\n");
  tree.file("b.md", "cat\n");
  // The stop function answers true from the first time it is asked, so nothing is found. Stopping
  // is not an error: the answer is ok and only its incomplete flag tells the difference.
  auto stopped = search_folder(tree.root(), query("cat"), [] { return true; });
  ASSERT_TRUE(stopped.ok());
  EXPECT_TRUE(stopped.value().files.empty());
  EXPECT_TRUE(stopped.value().incomplete);
  auto going = search_folder(tree.root(), query("cat"), [] { return false; });
  EXPECT_EQ(going.value().match_count, 2U);
  EXPECT_FALSE(going.value().incomplete);
}

struct ErrorCase {
  const char* name;
  SearchOptions options;
  std::string prefix;
};

TEST(SearchFolder, ErrorsInCompileOrderAndTheEmptyQuery) {
  TempTree tree;
  tree.file("a.md", "cat");
  auto options = [](std::string q, bool regex, std::string include, std::string exclude) {
    SearchOptions o = query(std::move(q));
    o.is_regex = regex;
    o.include_globs = std::move(include);
    o.exclude_globs = std::move(exclude);
    return o;
  };
  // Each case also carries faults in the later steps, so the prefix shows which check ran first.
  // In the second case the two lists hold different bad globs, and the quoted one tells which list
  // was read.
  const std::vector<ErrorCase> cases = {
      {"the expression first", options("(", true, "[", "["), "invalidRegex: "},
      {"then the include list", options("cat", false, "[", "{"), "invalidGlob: glob '['"},
      {"then the exclude list", options("cat", false, "", "{"), "invalidGlob: glob '{'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = search_folder(tree.root(), c.options);
    ASSERT_FALSE(response.ok());
    EXPECT_TRUE(response.error().starts_with(c.prefix)) << response.error();
  }
  // An empty query is answered before anything else is looked at: the folder is missing and both
  // globs are bad, yet the result is ok and empty.
  auto empty = search_folder(tree.path("missing"), options("", true, "[", "{"));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().files.empty());
}

}  // namespace
}  // namespace app_lib::ruvo
