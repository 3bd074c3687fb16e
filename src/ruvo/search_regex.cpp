#include "ruvo/search_regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <charconv>
#include <cstring>
#include <utility>

#include "ruvo/regex_case.hpp"
#include "ruvo/regex_dialect.hpp"

namespace app_lib::ruvo {
namespace {

// Match steps for one haystack (a line): enough for any usual expression over a long line, few
// enough that a line on which an expression backtracks without end costs a millisecond or so.
constexpr std::uint32_t kMatchLimit = 100000;
constexpr std::uint32_t kDepthLimit = 250000;
constexpr std::uint32_t kHeapLimitKib = 65536;
constexpr std::size_t kJitStackStart = std::size_t{32} * 1024;
constexpr std::size_t kJitStackMax = std::size_t{2} * 1024 * 1024;

std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (length < 0) return "unknown error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

std::string fault_text(std::string_view message, std::size_t offset, std::string_view pattern) {
  return "invalidRegex: " + one_line(std::string(message) + " at offset " + std::to_string(offset) +
                                     " of the pattern " + std::string(pattern));
}

struct CompileContext {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  CompileContext() {
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    pcre2_set_parens_nest_limit(context, kRegexNestingLimit);
  }
  ~CompileContext() { pcre2_compile_context_free(context); }
  CompileContext(const CompileContext&) = delete;
  CompileContext& operator=(const CompileContext&) = delete;
};

// Translates `source` of the dialect; the error text quotes `source` and the offset of the fault in it.
Result<TranslatedPattern> translate(std::string_view source, DialectMode mode) {
  auto translated = translate_pattern(source, mode);
  if (const auto* fault = std::get_if<DialectFault>(&translated)) {
    return Error{fault_text(fault->message, fault->offset, source)};
  }
  return std::move(std::get<TranslatedPattern>(translated));
}

// Compiles the translation of `source` (not yet for the JIT); errors as `translate`.
Result<pcre2_code*> compile(std::string_view source, const TranslatedPattern& pattern, DialectMode mode,
                            bool caseless) {
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
  if (caseless) options |= PCRE2_CASELESS;
  // The scan may run over bytes not yet checked: ill-formed sequences then simply never match.
  if (mode == DialectMode::line_scan) options |= PCRE2_MATCH_INVALID_UTF;
  CompileContext context;
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.pcre.data()), pattern.pcre.size(), options,
                                   &error, &error_offset, context.context);
  if (code == nullptr) {
    const std::size_t offset =
        error_offset < pattern.source_offsets.size() ? pattern.source_offsets[error_offset] : source.size();
    return Error{fault_text(engine_message(error), offset, source)};
  }
  std::size_t size = 0;
  pcre2_pattern_info(code, PCRE2_INFO_SIZE, &size);
  if (size > kRegexSizeLimit) {
    pcre2_code_free(code);
    return Error{"invalidRegex: " +
                 one_line("the compiled expression of " + std::string(source) + " takes " + std::to_string(size) +
                          " bytes, more than the limit of " + std::to_string(kRegexSizeLimit))};
  }
  return code;
}

Result<pcre2_code*> compile_for_jit(std::string_view source, DialectMode mode, bool caseless) {
  auto pattern = translate(source, mode);
  if (!pattern.ok()) return std::move(pattern).take_error();
  auto code = compile(source, pattern.value(), mode, caseless);
  // Without JIT the interpreter runs, with the same results.
  if (code.ok()) pcre2_jit_compile(code.value(), PCRE2_JIT_COMPLETE);
  return code;
}

// A byte that every match contains, for a pattern the engine cannot skip ahead in by itself (it
// knows no first code unit and no set of first bytes) but whose last fixed code unit it knows.
// Only for a pattern in which case counts everywhere: otherwise that unit may stand for several.
std::optional<char> required_byte(pcre2_code* code) {
  std::uint32_t first_type = 0;
  const std::uint8_t* first_bytes = nullptr;
  std::uint32_t last_type = 0;
  std::uint32_t last = 0;
  if (pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &first_type) != 0 || first_type != 0 ||
      pcre2_pattern_info(code, PCRE2_INFO_FIRSTBITMAP, &first_bytes) != 0 || first_bytes != nullptr ||
      pcre2_pattern_info(code, PCRE2_INFO_LASTCODETYPE, &last_type) != 0 || last_type != 1 ||
      pcre2_pattern_info(code, PCRE2_INFO_LASTCODEUNIT, &last) != 0 || last > 0xFF) {
    return std::nullopt;
  }
  return static_cast<char>(last);
}

}  // namespace

SearchRegex::SearchRegex(SearchRegex&& other) noexcept
    : exact_(std::exchange(other.exact_, nullptr)),
      scan_(std::exchange(other.scan_, nullptr)),
      required_byte_(other.required_byte_),
      needle_(std::move(other.needle_)),
      ignores_case_(other.ignores_case_) {}

SearchRegex& SearchRegex::operator=(SearchRegex&& other) noexcept {
  if (this != &other) {
    pcre2_code_free(exact_);
    pcre2_code_free(scan_);
    exact_ = std::exchange(other.exact_, nullptr);
    scan_ = std::exchange(other.scan_, nullptr);
    required_byte_ = other.required_byte_;
    needle_ = std::move(other.needle_);
    ignores_case_ = other.ignores_case_;
  }
  return *this;
}

SearchRegex::~SearchRegex() {
  pcre2_code_free(exact_);
  pcre2_code_free(scan_);
}

Result<SearchRegex> build_search_regex(std::string_view query, bool case_sensitive, bool whole_word, bool is_regex) {
  const std::string body = is_regex ? std::string(query) : escape_literal(query);
  std::string source = body;
  std::string required_literal;
  if (whole_word) {
    // The body alone first: a body that closes the wrapping group early must not escape it. The
    // wrap puts the body in a group, so its literal text is taken from the body alone.
    auto alone = translate(body, DialectMode::exact);
    if (!alone.ok()) return std::move(alone).take_error();
    if (is_regex) {
      auto code = compile(body, alone.value(), DialectMode::exact, !case_sensitive);
      if (!code.ok()) return std::move(code).take_error();
      pcre2_code_free(code.value());
    }
    required_literal = std::move(alone.value().required_literal);
    source = "\\b(?:" + body + ")\\b";
  }
  auto pattern = translate(source, DialectMode::exact);
  if (!pattern.ok()) return std::move(pattern).take_error();
  if (!whole_word) required_literal = pattern.value().required_literal;
  // Case counts everywhere, or ignoring it changes nothing: the pattern compiles with case.
  const bool case_exact =
      (case_sensitive && !pattern.value().sets_case_option) || ignoring_case_changes_nothing(pattern.value());
  const bool caseless = !case_sensitive && !case_exact;
  auto exact = compile(source, pattern.value(), DialectMode::exact, caseless);
  if (!exact.ok()) return std::move(exact).take_error();
  pcre2_jit_compile(exact.value(), PCRE2_JIT_COMPLETE);
  SearchRegex regex;
  regex.exact_ = exact.value();
  regex.ignores_case_ = caseless;
  regex.needle_ = NeedleScan::make(required_literal, !case_exact);
  if (regex.needle_) return regex;
  // A literal of one byte is found faster by the engine's own scan, which looks at the bytes after the first.
  if (is_regex && case_exact) regex.required_byte_ = required_byte(regex.exact_);
  auto scan = compile_for_jit(source, DialectMode::line_scan, caseless);
  if (scan.ok()) regex.scan_ = scan.value();
  return regex;
}

RegexMatcher::RegexMatcher(const SearchRegex& regex) : regex_(regex) {
  context_ = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(context_, kMatchLimit);
  pcre2_set_depth_limit(context_, kDepthLimit);
  pcre2_set_heap_limit(context_, kHeapLimitKib);
  jit_stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
  if (jit_stack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
  exact_data_ = pcre2_match_data_create_from_pattern(regex.exact_, nullptr);
  if (regex.scan_ != nullptr) scan_data_ = pcre2_match_data_create_from_pattern(regex.scan_, nullptr);
}

RegexMatcher::~RegexMatcher() {
  pcre2_match_data_free(scan_data_);
  pcre2_match_data_free(exact_data_);
  pcre2_jit_stack_free(jit_stack_);
  pcre2_match_context_free(context_);
}

FindOutcome RegexMatcher::run(pcre2_code* code, pcre2_match_data* data, std::string_view subject, std::size_t from) {
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                             PCRE2_NO_UTF_CHECK, data, context_);
  if (rc == PCRE2_ERROR_NOMATCH) return FindOutcome::none;
  if (rc < 0) {
    failure_ = engine_message(rc);
    return FindOutcome::failed;
  }
  return FindOutcome::found;
}

FindOutcome RegexMatcher::find(std::string_view subject, std::size_t from, MatchSpan& match) {
  last_subject_ = subject;
  const FindOutcome outcome = run(regex_.exact_, exact_data_, subject, from);
  if (outcome == FindOutcome::found) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(exact_data_);
    match.start = ovector[0];
    match.end = ovector[1];
  }
  return outcome;
}

FindOutcome RegexMatcher::scan(std::string_view subject, std::size_t from, std::size_t& start) {
  if (regex_.needle_) {
    start = regex_.needle_->find(subject, from);
    return start == std::string_view::npos ? FindOutcome::none : FindOutcome::found;
  }
  if (regex_.required_byte_) {
    if (from >= subject.size()) return FindOutcome::none;
    const void* found = std::memchr(subject.data() + from, *regex_.required_byte_, subject.size() - from);
    if (found == nullptr) return FindOutcome::none;
    start = static_cast<std::size_t>(static_cast<const char*>(found) - subject.data());
    return FindOutcome::found;
  }
  const FindOutcome outcome = run(regex_.scan_, scan_data_, subject, from);
  if (outcome == FindOutcome::found) start = pcre2_get_ovector_pointer(scan_data_)[0];
  return outcome;
}

std::optional<std::string_view> RegexMatcher::group(std::string_view name_or_number) const {
  std::uint32_t number = 0;
  const char* first = name_or_number.data();
  const char* last = first + name_or_number.size();
  const bool digits =
      !name_or_number.empty() && name_or_number.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) {
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec != std::errc() || end != last) return std::nullopt;
  } else {
    const std::string name(name_or_number);
    const int found = pcre2_substring_number_from_name(regex_.exact_, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
    if (found < 0) return std::nullopt;
    number = static_cast<std::uint32_t>(found);
  }
  if (number >= pcre2_get_ovector_count(exact_data_)) return std::nullopt;
  const PCRE2_SIZE* pair = pcre2_get_ovector_pointer(exact_data_) + std::size_t{2} * number;
  if (pair[0] == PCRE2_UNSET) return std::nullopt;
  return last_subject_.substr(pair[0], pair[1] - pair[0]);
}

}  // namespace app_lib::ruvo
