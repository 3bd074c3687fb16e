#include "ruvo/regex_dialect.hpp"

#include <algorithm>
#include <optional>

namespace app_lib::ruvo {
namespace {

// Unicode word characters: letters, marks, decimal digits, connector punctuation.
constexpr std::string_view kWordItems = "\\p{L}\\p{M}\\p{Nd}\\p{Pc}";
const std::string kWord = "[" + std::string(kWordItems) + "]";
const std::string kNotWord = "[^" + std::string(kWordItems) + "]";
const std::string kNotWordLine = "[^" + std::string(kWordItems) + "\\n]";
// Matches nothing: a line feed written in the pattern, which no line holds.
constexpr std::string_view kNever = "(?!)";
const std::string kBoundary = "(?:(?<=" + kWord + ")(?!" + kWord + ")|(?<!" + kWord + ")(?=" + kWord + "))";
const std::string kNotBoundary = "(?:(?<=" + kWord + ")(?=" + kWord + ")|(?<!" + kWord + ")(?!" + kWord + "))";
// Where a line starts or ends inside a whole text ("\r\n" ends a line before its "\r").
constexpr std::string_view kLineStart = "(?<![^\\n])";
constexpr std::string_view kLineEnd = "(?=\\r?\\n|\\z)";

constexpr std::string_view kLookAround = "look-around is not supported";
constexpr std::string_view kBackReference = "back-references are not supported";
constexpr std::string_view kOctal = "octal escapes are not supported";
constexpr std::string_view kRecursion = "recursion and subroutine calls are not supported";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ascii_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The code point of the UTF-8 sequence at the start of `bytes` (its lead bits only when ill-formed).
char32_t code_point(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80 || bytes.size() == 1) return lead;
  const unsigned mask = lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F;
  char32_t c = lead & mask;
  for (std::size_t i = 1; i < bytes.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return c;
}
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// The byte length of the white space of extended mode at the start of `text` (0 when there is
// none): besides the ASCII blanks, U+0085, U+200E, U+200F, U+2028 and U+2029, as PCRE2 reads UTF.
std::size_t extended_space_length(std::string_view text) {
  if (text.empty()) return 0;
  if (is_space(text[0])) return 1;
  if (text.starts_with("\xC2\x85")) return 2;
  for (std::string_view mark : {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    if (text.starts_with(mark)) return 3;
  }
  return 0;
}

class Translator {
 public:
  Translator(std::string_view source, DialectMode mode) : src_(source), mode_(mode) {}

  std::variant<TranslatedPattern, DialectFault> run() {
    while (pos_ < src_.size() && !fault_) step();
    if (fault_) return *fault_;
    end_run();
    if (alternation_) out_.required_literal.clear();
    return std::move(out_);
  }

 private:
  bool starts(std::string_view prefix, std::size_t at) const { return src_.substr(at).starts_with(prefix); }
  char at(std::size_t i) const { return i < src_.size() ? src_[i] : '\0'; }

  void emit(std::string_view text, std::size_t origin) {
    out_.pcre.append(text);
    out_.source_offsets.insert(out_.source_offsets.end(), text.size(), origin);
  }
  // Copies the source from the current position through `end` (exclusive) unchanged.
  void copy_to(std::size_t end) {
    end = std::min(end, src_.size());
    for (std::size_t i = pos_; i < end; ++i) emit(src_.substr(i, 1), i);
    pos_ = end;
  }
  void copy_char() { copy_to(pos_ + next_char_length(src_, pos_)); }

  bool top_level() const { return saved_extended_.empty(); }
  // Literal text: each character matched as itself, and part of the current run at the top level.
  void literal(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t length = next_char_length(text, i);
      out_.literals.push_back(code_point(text.substr(i, length)));
      if (top_level()) {
        run_.append(text.substr(i, length));
        run_last_ = length;
      }
      i += length;
    }
  }
  void set(std::string_view text) {
    out_.sets.emplace_back(text);
    end_run();
  }
  // Emits the item `text` that stands for a set of characters (or a cluster, or a line break), which
  // in the scan of a whole text must take no line end: matched line by line it never meets one.
  void line_item(std::string_view text, std::size_t origin) {
    if (mode_ == DialectMode::line_scan) {
      emit("(?:(?!\\r?\\n)", origin);
      emit(text, origin);
      emit(")", origin);
    } else {
      emit(text, origin);
    }
  }
  // Emits the escape from `start` through the current position as a set that may take a line feed.
  void line_escape(std::size_t start) {
    const std::string_view text = src_.substr(start, pos_ - start);
    if (mode_ == DialectMode::line_scan) {
      // `copy_to` emitted it already: take it back and emit it guarded.
      out_.pcre.resize(out_.pcre.size() - text.size());
      out_.source_offsets.resize(out_.source_offsets.size() - text.size());
      line_item(text, start);
    }
    set(text);
  }
  void end_run() {
    if (run_.size() > out_.required_literal.size()) out_.required_literal = run_;
    run_.clear();
    run_last_ = 0;
  }
  // A quantifier: the item before it may be missing or repeated, so the run ends before it.
  void quantified() {
    run_.resize(run_.size() - run_last_);
    end_run();
  }
  // Copies through the first `close` at or after `from`, or to the end.
  void copy_through(char close, std::size_t from) {
    const std::size_t end = src_.find(close, from);
    copy_to(end == std::string_view::npos ? src_.size() : end + 1);
  }
  void fail(std::string_view message, std::size_t offset) { fault_ = DialectFault{std::string(message), offset}; }

  void step() {
    const char c = src_[pos_];
    if (extended_) {
      if (const std::size_t blank = extended_space_length(src_.substr(pos_)); blank > 0) return copy_to(pos_ + blank);
    }
    if (extended_ && c == '#') return copy_through('\n', pos_);
    const bool after_quantifier = after_quantifier_;
    quantifier_before_ = after_quantifier;
    after_quantifier_ = c == '*' || c == '+' || c == '?' || c == '}';
    // A possessive quantifier never gives back what it took: over a whole text it may take a line
    // end and more, and the scan could then miss a match of a line.
    if (c == '+' && after_quantifier && mode_ == DialectMode::line_scan) {
      return fail("possessive quantifiers cannot be scanned across lines", pos_);
    }
    switch (c) {
      case '\\':
        return escape();
      case '(':
        return group();
      case ')':
        end_run();
        if (!saved_extended_.empty()) {
          extended_ = saved_extended_.back();
          saved_extended_.pop_back();
        }
        return copy_to(pos_ + 1);
      case '[':
        return char_class();
      case '^':
        end_run();
        if (mode_ == DialectMode::line_scan) return replace(1, kLineStart);
        return copy_to(pos_ + 1);
      case '$':
        end_run();
        if (mode_ == DialectMode::line_scan) return replace(1, kLineEnd);
        return copy_to(pos_ + 1);
      case '*':
      case '+':
      case '?':
        quantified();
        return copy_to(pos_ + 1);
      case '{': {
        const std::size_t end = counted_quantifier_end(pos_);
        if (end == 0) {
          copy_to(pos_ + 1);
          return literal("{");
        }
        quantified();
        copy_to(end);
        after_quantifier_ = true;
        return;
      }
      case '|':
        if (top_level()) alternation_ = true;
        end_run();
        return copy_to(pos_ + 1);
      case '.':
        end_run();
        // Whatever the options, a line holds no line feed.
        if (mode_ == DialectMode::line_scan) return replace(1, "\\N");
        return copy_to(pos_ + 1);
      default: {
        const std::size_t start = pos_;
        if (c == '\n' && mode_ == DialectMode::line_scan) {
          replace(1, kNever);
        } else {
          copy_char();
        }
        return literal(src_.substr(start, pos_ - start));
      }
    }
  }

  // The end of the counted quantifier ("{n}", "{n,}", "{n,m}") that starts at `open`, or 0 when the
  // brace there stands for itself.
  std::size_t counted_quantifier_end(std::size_t open) const {
    std::size_t i = open + 1;
    const std::size_t digits = i;
    while (is_digit(at(i))) ++i;
    if (i == digits) return 0;
    if (at(i) == ',') {
      ++i;
      while (is_digit(at(i))) ++i;
    }
    return at(i) == '}' ? i + 1 : 0;
  }

  void replace(std::size_t length, std::string_view text) {
    emit(text, pos_);
    pos_ += length;
  }

  // Quoted text ("\Q…\E") becomes escaped literals, inside or outside a class.
  std::string quoted_literal() {
    const std::size_t begin = pos_ + 2;
    std::size_t end = src_.find("\\E", begin);
    const std::size_t stop = end == std::string_view::npos ? src_.size() : end;
    pos_ = end == std::string_view::npos ? src_.size() : end + 2;
    return escape_literal(src_.substr(begin, stop - begin));
  }

  void escape() {
    const std::size_t start = pos_;
    if (pos_ + 1 >= src_.size()) return copy_to(src_.size());  // PCRE2 reports the lone backslash
    const char n = src_[pos_ + 1];
    switch (n) {
      case 'w':
        set(kWord);
        return replace(2, kWord);
      case 'W':
        set(kNotWord);
        return replace(2, mode_ == DialectMode::line_scan ? kNotWordLine : kNotWord);
      case 'b':
      case 'B':
        set(kWord);
        return replace(2, n == 'b' ? kBoundary : kNotBoundary);
      case '0':
      case 'o':
        return fail(kOctal, start);
      case 'g':
      case 'k':
        return fail(kBackReference, start);
      case 'K':
        return fail("\\K is not supported", start);
      case 'Q': {
        const std::size_t end = src_.find("\\E", start + 2);
        const std::string_view raw = src_.substr(start + 2, end == std::string_view::npos ? end : end - start - 2);
        emit(quoted_literal(), start);
        return literal(raw);
      }
      case 'A':
        end_run();
        if (mode_ == DialectMode::line_scan) return replace(2, kLineStart);
        return copy_to(pos_ + 2);
      case 'z':
      case 'Z':
        end_run();
        if (mode_ == DialectMode::line_scan) return replace(2, kLineEnd);
        return copy_to(pos_ + 2);
      case 'G':
        if (mode_ == DialectMode::line_scan) return fail("\\G cannot be scanned across lines", start);
        end_run();
        return copy_to(pos_ + 2);
      case 'p':
      case 'P':
      case 'x':
      case 'N':
        if (at(pos_ + 2) == '{') {
          copy_through('}', pos_ + 2);
        } else if (n == 'x') {  // up to two hexadecimal digits
          copy_to(pos_ + 2 + (is_hex(at(pos_ + 2)) ? (is_hex(at(pos_ + 3)) ? 2 : 1) : 0));
        } else {
          copy_to(pos_ + (n == 'N' ? 2 : 3));  // \pL names its one-letter property
        }
        if (n == 'N' && pos_ == start + 2) return set(src_.substr(start, 2));  // no line feed
        return line_escape(start);
      case 'c':
        copy_to(pos_ + 2 + (pos_ + 2 < src_.size() ? next_char_length(src_, pos_ + 2) : 0));
        return line_escape(start);
      case 'E':
        // Outside quoted text PCRE2 passes over it: what follows applies to the item before.
        after_quantifier_ = quantifier_before_;
        return copy_to(pos_ + 2);
      default:
        if (is_digit(n)) return fail(kBackReference, start);
        if (n == '\n' && mode_ == DialectMode::line_scan) {
          replace(2, kNever);
          return literal("\n");
        }
        copy_to(pos_ + 1 + next_char_length(src_, pos_ + 1));
        // An escaped letter or digit has a meaning of its own; any other character stands for itself.
        if (is_ascii_alnum(n)) {
          // White space, vertical space, not horizontal space, newlines, clusters, line feeds, not digits.
          if (std::string_view("svHRXnD").find(n) != std::string_view::npos) return line_escape(start);
          return set(src_.substr(start, pos_ - start));
        }
        return literal(src_.substr(start + 1, pos_ - start - 1));
    }
  }

  void group() {
    const std::size_t start = pos_;
    if (starts("(?#", start)) {
      // A comment is no item: a quantifier after it applies to the item before.
      after_quantifier_ = quantifier_before_;
      return copy_through(')', start + 3);
    }
    end_run();
    if (at(pos_ + 1) == '*') return fail("backtracking verbs are not supported", start);
    if (at(pos_ + 1) != '?') {
      saved_extended_.push_back(extended_);
      return copy_to(pos_ + 1);
    }
    const std::size_t rest = pos_ + 2;
    for (std::string_view look : {"=", "!", "<=", "<!", "*", "<*"}) {
      if (starts(look, rest)) return fail(kLookAround, start);
    }
    if (starts("P=", rest)) return fail(kBackReference, start);
    if (starts("P>", rest) || starts("&", rest) || starts("R", rest) || starts("+", rest) || is_digit(at(rest)) ||
        (at(rest) == '-' && is_digit(at(rest + 1)))) {
      return fail(kRecursion, start);
    }
    if (starts("(", rest)) return fail("conditional groups are not supported", start);
    if (starts("C", rest)) return fail("callouts are not supported", start);
    if (starts(">", rest) && mode_ == DialectMode::line_scan) {
      return fail("atomic groups cannot be scanned across lines", start);  // as possessive quantifiers
    }
    for (std::string_view opener : {"P<", "<", "'", ":", "|", ">"}) {
      if (starts(opener, rest)) {
        saved_extended_.push_back(extended_);
        // A group's name is no text to match.
        if (opener == "P<" || opener == "<") return copy_through('>', rest);
        if (opener == "'") return copy_through('\'', rest + 1);
        return copy_to(rest + opener.size());
      }
    }
    // Option settings: "(?flags)" for the rest of the group, "(?flags:" for a group of their own.
    bool on = true;
    bool extended = extended_;
    std::size_t i = rest;
    for (; i < src_.size(); ++i) {
      const char f = src_[i];
      if (f == '-') {
        on = false;
      } else if (f == '^') {
        extended = false;
      } else if (f == 'x') {
        extended = on;
      } else if (f == 'i') {
        out_.sets_case_option = true;
      } else if (!((f >= 'a' && f <= 'z') || (f >= 'A' && f <= 'Z'))) {
        break;
      }
    }
    if (at(i) == ':') {
      saved_extended_.push_back(extended_);
    } else if (at(i) != ')') {
      return copy_to(rest);  // not an option setting; PCRE2 reports what it is
    }
    extended_ = extended;
    copy_to(i + 1);
  }

  void char_class() {
    const std::size_t start = pos_;
    std::size_t i = pos_ + 1;
    const bool negated = at(i) == '^';
    if (negated) ++i;
    std::string items;
    bool not_word = false;
    if (at(i) == ']') {
      items += "\\]";
      ++i;
    }
    while (i < src_.size() && src_[i] != ']') {
      if (src_[i] == '\\' && i + 1 < src_.size()) {
        const char n = src_[i + 1];
        if (n == 'w') {
          items += kWordItems;
          i += 2;
        } else if (n == 'W') {
          not_word = true;
          i += 2;
        } else if (n == 'o' || is_digit(n)) {
          return fail(kOctal, i);
        } else if (n == 'Q') {
          pos_ = i;
          items += quoted_literal();
          i = pos_;
        } else if ((n == 'p' || n == 'P' || n == 'x' || n == 'N') && at(i + 2) == '{') {
          const std::size_t close = src_.find('}', i + 2);
          const std::size_t end = close == std::string_view::npos ? src_.size() : close + 1;
          items += src_.substr(i, end - i);
          i = end;
        } else {
          const std::size_t len = 1 + next_char_length(src_, i + 1);
          items += src_.substr(i, len);
          i += len;
        }
      } else if (src_[i] == '[' && (at(i + 1) == ':' || at(i + 1) == '.' || at(i + 1) == '=')) {
        const std::size_t close = src_.find(std::string{at(i + 1), ']'}, i + 2);
        const std::size_t end = close == std::string_view::npos ? src_.size() : close + 2;
        const std::string_view name = src_.substr(i, end - i);
        if (name == "[:word:]") {
          items += kWordItems;
        } else if (name == "[:^word:]") {
          not_word = true;
        } else {
          items += name;
        }
        i = end;
      } else {
        const std::size_t len = next_char_length(src_, i);
        items += src_.substr(i, len);
        i += len;
      }
    }
    if (i >= src_.size()) return copy_to(src_.size());  // unterminated: PCRE2 reports it
    pos_ = i + 1;
    end_run();
    std::string text;
    if (!not_word) {
      text = std::string(negated ? "[^" : "[") + items + "]";
    } else if (!negated) {
      text = items.empty() ? kNotWord : "(?:[" + items + "]|" + kNotWord + ")";
    } else {
      text = items.empty() ? kWord : "(?:(?![" + items + "])" + kWord + ")";
    }
    if (mode_ != DialectMode::line_scan || (not_word && negated)) {
      emit(text, start);
    } else if (negated) {
      emit("[^" + items + "\\n]", start);
    } else if (not_word || std::any_of(items.begin(), items.end(), [](char item) {
                 return item == '\\' || item == '[' || static_cast<unsigned char>(item) < 0x20;
               })) {
      line_item(text, start);  // an escape, a named class or a line feed may stand for one
    } else {
      emit(text, start);  // only the characters written out, and ranges between printable ones
    }
    out_.sets.push_back(std::move(text));
  }

  std::string_view src_;
  DialectMode mode_;
  std::size_t pos_ = 0;
  bool extended_ = false;
  bool after_quantifier_ = false;     // the last character stepped over may have been a quantifier
  bool quantifier_before_ = false;    // the same, before the current step
  std::vector<bool> saved_extended_;  // the extended flag outside each open group
  TranslatedPattern out_;
  std::optional<DialectFault> fault_;
  std::string run_;           // the literal text since the last item of another kind, at the top level
  std::size_t run_last_ = 0;  // the byte length of the run's last character (0: not the last item)
  bool alternation_ = false;  // the pattern is an alternation at the top level
};

}  // namespace

std::variant<TranslatedPattern, DialectFault> translate_pattern(std::string_view source, DialectMode mode) {
  return Translator(source, mode).run();
}

std::size_t next_char_length(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 1;
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size() - pos);
}

std::string escape_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    // White space too, so that quoted text keeps its blanks in extended mode.
    const bool space = u == ' ' || (u >= 0x09 && u <= 0x0D);
    if ((u >= 0x21 && u <= 0x7E && !alnum) || space) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace app_lib::ruvo
