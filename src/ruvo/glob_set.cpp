/*
 * Turns a comma-separated list of globs into one regular expression and tests paths against it.
 * build_glob_set trims each piece, widens it to four globs, has GlobCompiler translate each to
 * regex text and joins the results into a single alternation that PCRE2 compiles once. The
 * resulting GlobSet owns that compiled code and frees it. One glob that cannot be translated fails
 * the whole list.
 */
#include "ruvo/glob_set.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "ruvo/regex_dialect.hpp"

namespace app_lib::ruvo {
namespace {

// The caller passes the character's full byte count; nothing is validated here. C3 A9 gives (0x03
// << 6) | 0x29 = 0xE9.
std::uint32_t decode_at(std::string_view s, std::size_t pos, std::size_t length) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + i])); };
  switch (length) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool is_unicode_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view s) {
  while (!s.empty()) {
    const std::size_t length = next_char_length(s, 0);
    if (!is_unicode_space(decode_at(s, 0, length))) break;
    s.remove_prefix(length);
  }
  while (!s.empty()) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte: a trailing E3 80 80 is
    // decoded and removed as one U+3000.
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!is_unicode_space(decode_at(s, start, s.size() - start))) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

// A single pass over the glob with `pos_` as the shared cursor: each token method starts on its
// token's first byte and, on success, leaves the cursor just past it. A non-empty `fault_` stops
// every loop, and run() turns it into the error. The cursor is never rewound, so an object serves
// one run.
class GlobCompiler {
 public:
  explicit GlobCompiler(std::string_view glob) : glob_(glob) {}

  Result<std::string> run() {
    std::string out = sequence(false);
    if (fault_.empty() && pos_ < glob_.size()) fault_ = "unopened alternative group: '}' without '{'";
    if (!fault_.empty()) return Error{"glob '" + std::string(glob_) + "': " + fault_};
    return out;
  }

 private:
  // A run of tokens up to the end, or inside braces up to the "," or "}" that ends the branch.
  std::string sequence(bool in_braces) {
    std::string out;
    while (pos_ < glob_.size() && fault_.empty()) {
      const char c = glob_[pos_];
      // The cursor stays on the delimiter: alternatives() reads it to tell whether another branch
      // follows. Outside braces a "," is an ordinary character.
      if (c == '}' || (c == ',' && in_braces)) {
        if (!in_braces) return out;  // reported by run()
        break;
      }
      if (c == '\\') {
        if (pos_ + 1 >= glob_.size()) {
          fault_ = "dangling escape '\\' at the end";
          break;
        }
        const std::size_t length = next_char_length(glob_, pos_ + 1);
        out += escape_literal(glob_.substr(pos_ + 1, length));
        pos_ += 1 + length;
      } else if (c == '?') {
        out += "[^/]";
        ++pos_;
      } else if (c == '*') {
        out += stars();
      } else if (c == '[') {
        out += char_class();
      } else if (c == '{') {
        out += alternatives(in_braces);
      } else {
        const std::size_t length = next_char_length(glob_, pos_);
        out += escape_literal(glob_.substr(pos_, length));
        pos_ += length;
      }
    }
    return out;
  }

  std::string stars() {
    if (pos_ + 1 >= glob_.size() || glob_[pos_ + 1] != '*') {
      ++pos_;
      return "[^/]*";
    }
    const bool component_start = pos_ == 0 || glob_[pos_ - 1] == '/';
    const std::size_t after = pos_ + 2;
    pos_ = after;
    if (component_start && after == glob_.size()) return ".*";
    if (component_start && glob_[after] == '/') {
      ++pos_;
      return "(?:.*/)?";
    }
    return "[^/]*";  // "**" inside a component is an ordinary "*"
  }

  std::string char_class() {
    const std::size_t open = pos_;
    ++pos_;
    const bool negated = pos_ < glob_.size() && (glob_[pos_] == '!' || glob_[pos_] == '^');
    if (negated) ++pos_;
    std::string items;
    bool first = true;
    while (true) {
      if (pos_ >= glob_.size()) {
        fault_ = "unclosed character class '[' at offset " + std::to_string(open);
        return {};
      }
      // A "]" in first place, also after the negation, is a member: "[]a]" matches "]" or "a".
      if (glob_[pos_] == ']' && !first) break;
      first = false;
      std::uint32_t low = 0;
      std::string low_text;
      if (!class_char(low, low_text)) return {};
      // A "-" right before the closing "]" is no range: "[a-]" matches "a" or "-".
      if (pos_ + 1 < glob_.size() && glob_[pos_] == '-' && glob_[pos_ + 1] != ']') {
        ++pos_;
        std::uint32_t high = 0;
        std::string high_text;
        if (!class_char(high, high_text)) return {};
        if (high < low) {
          fault_ = "invalid range ";
          fault_ += low_text;
          fault_ += '-';
          fault_ += high_text;
          fault_ += " in a character class";
          return {};
        }
        items += escape_literal(low_text);
        items += '-';
        items += escape_literal(high_text);
      } else {
        items += escape_literal(low_text);
      }
    }
    ++pos_;
    // Neither form may match "/", so a class stays within one path component: the negated one
    // lists it as excluded, the other refuses it by lookahead.
    if (negated) return "[^/" + items + "]";
    return "(?!/)[" + items + "]";
  }

  bool class_char(std::uint32_t& code, std::string& text) {
    if (glob_[pos_] == '\\') {
      if (pos_ + 1 >= glob_.size()) {
        fault_ = "dangling escape '\\' at the end";
        return false;
      }
      ++pos_;
    }
    const std::size_t length = next_char_length(glob_, pos_);
    text = std::string(glob_.substr(pos_, length));
    code = decode_at(glob_, pos_, length);
    pos_ += length;
    return true;
  }

  std::string alternatives(bool in_braces) {
    const std::size_t open = pos_;
    if (in_braces) {
      fault_ = "nested alternative groups are not allowed";
      return {};
    }
    ++pos_;
    std::vector<std::string> branches;
    while (fault_.empty()) {
      std::string branch = sequence(true);
      if (!fault_.empty()) return {};
      if (pos_ >= glob_.size()) {
        fault_ = "unclosed alternative group '{' at offset " + std::to_string(open);
        return {};
      }
      // Empty branches are dropped, so "{a,}" gives "(?:a)" and does not match the empty text.
      if (!branch.empty()) branches.push_back(std::move(branch));
      if (glob_[pos_++] == '}') break;
    }
    std::string out = "(?:";
    for (std::size_t i = 0; i < branches.size(); ++i) out += (i == 0 ? "" : "|") + branches[i];
    return out + ")";
  }

  std::string_view glob_;
  std::size_t pos_ = 0;
  std::string fault_;
};

}  // namespace

Result<std::string> compile_glob(std::string_view glob) { return GlobCompiler(glob).run(); }

GlobSet::GlobSet(GlobSet&& other) noexcept : code_(std::exchange(other.code_, nullptr)) {}

GlobSet& GlobSet::operator=(GlobSet&& other) noexcept {
  // Without this check a self-move would free the code and then keep the dangling pointer.
  if (this != &other) {
    pcre2_code_free(code_);
    code_ = std::exchange(other.code_, nullptr);
  }
  return *this;
}

GlobSet::~GlobSet() { pcre2_code_free(code_); }

bool GlobSet::matches(std::string_view path) const {
  pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(path.data()), path.size(), 0, 0, data, nullptr);
  pcre2_match_data_free(data);
  // An error such as a path that is not valid UTF-8 is negative too and counts as no match.
  return rc >= 0;
}

Result<std::optional<GlobSet>> build_glob_set(std::string_view patterns) {
  std::string alternation;
  std::size_t pos = 0;
  // "<=" lets the last piece through; `pos` then becomes size + 1 and ends the loop.
  while (pos <= patterns.size()) {
    const std::size_t comma = std::min(patterns.find(',', pos), patterns.size());
    std::string_view piece = trim_unicode_space(patterns.substr(pos, comma - pos));
    pos = comma + 1;
    while (!piece.empty() && piece.back() == '/') piece.remove_suffix(1);
    if (piece.empty()) continue;
    const std::string p(piece);
    // "build" thus matches "build", "src/build", "build/x" and "src/build/x": the entry at any
    // depth and everything beneath it.
    for (const std::string& glob : {p, "**/" + p, p + "/**", "**/" + p + "/**"}) {
      auto compiled = compile_glob(glob);
      if (!compiled.ok()) return Error{"invalidGlob: " + compiled.error()};
      alternation += (alternation.empty() ? "(?:" : "|(?:") + compiled.value() + ")";
    }
  }
  // A list with nothing but blanks, commas and slashes yields no set, which is not an error.
  if (alternation.empty()) return std::optional<GlobSet>();
  // The outer group makes both anchors hold for every alternative. "\z" is used because "$" would
  // also match before a final newline, and DOTALL lets ".*" cross newlines in names.
  const std::string pattern = "\\A(?:" + alternation + ")\\z";
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_DOTALL, &error, &offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(error, buffer, sizeof buffer);
    return Error{"invalidGlob: " + std::string(reinterpret_cast<const char*>(buffer))};
  }
  // The result can be ignored: without JIT code, pcre2_match falls back to the interpreter.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  GlobSet set;
  set.code_ = code;
  return std::optional<GlobSet>(std::move(set));
}

}  // namespace app_lib::ruvo
