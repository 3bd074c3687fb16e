/*
 * Lower-cases UTF-8 text and answers which characters simple case folding treats as equal.
 * Lower-casing has a plain ASCII path and an ICU path. The case classes come from one table, built
 * by a scan of all code points at the first query and then only read, so the returned spans stay
 * valid until static objects are destroyed.
 */
#include "lib/support/unicode_case.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace app_lib::support {
namespace {

// The classes of simple case folding, taken once from the Unicode data: every character whose fold
// differs from it, grouped with the character it folds to.
class CaseClasses {
 public:
  CaseClasses() {
    std::vector<std::pair<char32_t, char32_t>> folds;  // (fold, character)
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
      const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
      if (folded != c) folds.emplace_back(static_cast<char32_t>(folded), static_cast<char32_t>(c));
    }
    std::sort(folds.begin(), folds.end());
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < folds.size();) {
      const char32_t fold = folds[i].first;
      // One class is its fold plus the characters that fold to it. For k the pairs are (k, K) and
      // (k, U+212A), giving k, K, U+212A, sorted to U+004B, U+006B, U+212A.
      starts.push_back(members_.size());
      members_.push_back(fold);
      for (; i < folds.size() && folds[i].first == fold; ++i) members_.push_back(folds[i].second);
      std::sort(members_.begin() + static_cast<std::ptrdiff_t>(starts.back()), members_.end());
    }
    // The closing offset gives the last class an end, so class k always spans starts[k] to
    // starts[k + 1].
    starts.push_back(members_.size());
    // Spans are made only now because a growing `members_` could move its storage and leave
    // earlier ones dangling.
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
      classes_.emplace_back(members_.data() + starts[k], starts[k + 1] - starts[k]);
    }
    std::sort(classes_.begin(), classes_.end(), [](auto a, auto b) { return a.front() < b.front(); });
    // The index stores positions in `classes_`, so it has to be filled after the sort above.
    for (std::size_t k = 0; k < classes_.size(); ++k) {
      for (const char32_t member : classes_[k]) index_.emplace_back(member, k);
    }
    std::sort(index_.begin(), index_.end());
  }

  std::span<const char32_t> of(char32_t c) const {
    // Pairs compare by member first and 0 is the lowest class number, so the search lands on the
    // entry for `c` if there is one.
    const auto found = std::lower_bound(index_.begin(), index_.end(), std::pair<char32_t, std::size_t>{c, 0});
    if (found == index_.end() || found->first != c) return {};
    return classes_[found->second];
  }
  std::span<const std::span<const char32_t>> all() const { return classes_; }

 private:
  std::vector<char32_t> members_;
  std::vector<std::span<const char32_t>> classes_;
  std::vector<std::pair<char32_t, std::size_t>> index_;  // (member, class), ascending
};

const CaseClasses& case_classes() {
  // Initialisation of a local static runs once, even when several threads arrive together.
  static const CaseClasses classes;
  return classes;
}

}  // namespace

std::string to_lower(std::string_view text) {
  bool ascii = true;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  std::string out;
  if (ascii) {
    out.reserve(text.size());
    for (const char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return out;
  }
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  unicode.toUTF8String(out);
  return out;
}

std::span<const char32_t> simple_case_class(char32_t c) { return case_classes().of(c); }

std::span<const std::span<const char32_t>> simple_case_classes() { return case_classes().all(); }

}  // namespace app_lib::support
