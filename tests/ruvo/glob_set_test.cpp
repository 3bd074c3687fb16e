// Path pattern lists: splitting, the four globs per pattern, the glob syntax and its faults.
#include "ruvo/glob_set.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_lib::ruvo {
namespace {

// Runs build_glob_set over tables of pattern lists and compares each result with an expected
// verdict or fault. The result has two layers: the outer one tells a faulty list from a good one,
// and the inner optional is empty when the list holds no pattern. Each case builds its own set, so
// no state passes from one to the next. compile_glob is called directly only where a comma has to
// reach a single glob, because a list is split at commas first.
struct MatchCase {
  const char* name;
  std::string patterns;
  std::string path;
  bool selected;
};

// A pattern may match at any depth but has to cover whole names: docs selects docs, docs/a.md and
// notes/docs/b.md, yet not docs2/a.md.
TEST(BuildGlobSet, SelectsRelativePaths) {
  const std::vector<MatchCase> cases = {
      {"a folder name selects files below it", "docs", "docs/a.md", true},
      {"a folder name selects a nested folder", "docs", "notes/docs/b.md", true},
      {"a folder name selects a file of that name", "docs", "docs", true},
      {"a folder name does not select a longer name", "docs", "docs2/a.md", false},
      {"a star pattern selects at any depth", "*.md", "x/y/a.md", true},
      {"a star pattern selects at the top", "*.md", "a.md", true},
      {"a star pattern needs the whole extension", "*.md", "a.mdx", false},
      {"a star never crosses a folder", "docs/*.md", "docs/sub/a.md", false},
      {"a path pattern matches at any depth", "docs/*.md", "x/docs/a.md", true},
      {"a prefix pattern selects folders starting with it", "a*", "x/ab/c.md", true},
      {"globs ignore case", "DOCS", "docs/readme.md", true},
      {"globs ignore case of non-ASCII letters", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9/a.md", true},
      {"trailing slashes are removed", "docs//", "docs/a.md", true},
      {"blanks around pieces are trimmed", "  docs/ , , *.json ", "x/a.json", true},
      {"Unicode blanks are trimmed",
       "\xE2\x80\x83"
       "docs\xC2\xA0",
       "docs/a.md", true},
      {"question mark is one character", "?.md", "a.md", true},
      {"question mark never matches a slash", "a?b.md", "a/b.md", false},
      {"double star spans folders", "a/**/z.md", "a/b/c/z.md", true},
      {"double star spans no folder too", "a/**/z.md", "a/z.md", true},
      {"double star inside a name is one star", "a**.md", "ab/c.md", false},
      {"classes match one character", "[ab].md", "b.md", true},
      {"negated classes", "[!ab].md", "c.md", true},
      {"negated classes exclude their members", "[!ab].md", "a.md", false},
      {"ranges", "[a-c]x.md", "bx.md", true},
      {"a class never matches a slash", "a[/]b.md", "a/b.md", false},
      {"a negated class never matches a slash", "a[!x]b.md", "a/b.md", false},
      {"braces select alternatives", "*.{md}", "a.md", true},
      {"an escape makes a star literal", "a\\*.md", "a*.md", true},
      {"an escaped star is not a wildcard", "a\\*.md", "ab.md", false},
      {"regex characters are literal", "a+(b).md", "a+(b).md", true},
      {"one of several patterns is enough", "x,*.txt", "a.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = build_glob_set(c.patterns);
    ASSERT_TRUE(set.ok()) << set.error();
    // Both layers are checked before the set is used, since the next line dereferences the
    // optional. A failed ASSERT leaves the test, so the cases after it do not run.
    ASSERT_TRUE(set.value().has_value());
    EXPECT_EQ(set.value()->matches(c.path), c.selected);
  }
}

// Pieces that become empty count as no pattern. The last list splits into two pieces, which
// trimming reduces to / and //, and removing the trailing slashes leaves nothing of either.
TEST(BuildGlobSet, NoPatternMeansNoFilter) {
  for (const std::string patterns : {"", " , ,", "/", " / , // "}) {
    SCOPED_TRACE(patterns);
    auto set = build_glob_set(patterns);
    ASSERT_TRUE(set.ok());
    // The call succeeds with an empty optional, so a caller can tell a missing filter from a set
    // that selects nothing.
    EXPECT_FALSE(set.value().has_value());
  }
}

// A list never hands a comma to a glob, so alternatives with several branches are compiled alone.
TEST(CompileGlob, DropsEmptyAlternatives) {
  // Of the three branches the first and last are empty, so only x stays in the group. If they were
  // kept, the glob would also match a bare .md.
  auto glob = compile_glob("{,x,}.md");
  ASSERT_TRUE(glob.ok()) << glob.error();
  EXPECT_EQ(glob.value(), "(?:x)\\.md");
}

struct FaultCase {
  const char* name;
  std::string patterns;
  std::string expected;
};

// Offsets count within the trimmed piece, not the whole list: *.{md,txt} is cut at the comma, and
// the brace stands at offset 2 of *.{md. In the last case ok passes, [x is answered and {y is not
// mentioned.
TEST(BuildGlobSet, FaultsNameTheGlobAndTheFault) {
  const std::vector<FaultCase> cases = {
      {"a comma inside braces splits the list", "*.{md,txt}",
       "invalidGlob: glob '*.{md': unclosed alternative group '{' at offset 2"},
      {"unopened brace", "a}.md", "invalidGlob: glob 'a}.md': unopened alternative group: '}' without '{'"},
      {"nested braces", "{a{b}}", "invalidGlob: glob '{a{b}}': nested alternative groups are not allowed"},
      {"unclosed class", "[ab.md", "invalidGlob: glob '[ab.md': unclosed character class '[' at offset 0"},
      {"invalid range", "[z-a]", "invalidGlob: glob '[z-a]': invalid range z-a in a character class"},
      {"trailing lone backslash", "a\\", "invalidGlob: glob 'a\\': dangling escape '\\' at the end"},
      {"the first faulty piece is answered", "ok, [x, {y",
       "invalidGlob: glob '[x': unclosed character class '[' at offset 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = build_glob_set(c.patterns);
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error(), c.expected);
  }
}

}  // namespace
}  // namespace app_lib::ruvo
