#include "ruvo/search_regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <charconv>
#include <utility>

#include "ruvo/regex_dialect.hpp"

namespace app_lib::ruvo {
namespace {

constexpr std::uint32_t kMatchLimit = 10000000;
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

// Compiles `source` of the dialect; the error text quotes `source` and the offset of the fault in it.
Result<pcre2_code*> compile(std::string_view source, DialectMode mode, bool case_sensitive) {
  auto translated = translate_pattern(source, mode);
  if (const auto* fault = std::get_if<DialectFault>(&translated)) {
    return Error{fault_text(fault->message, fault->offset, source)};
  }
  const auto& pattern = std::get<TranslatedPattern>(translated);
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
  if (!case_sensitive) options |= PCRE2_CASELESS;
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
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter runs, with the same results
  return code;
}

}  // namespace

SearchRegex::SearchRegex(SearchRegex&& other) noexcept
    : exact_(std::exchange(other.exact_, nullptr)), scan_(std::exchange(other.scan_, nullptr)) {}

SearchRegex& SearchRegex::operator=(SearchRegex&& other) noexcept {
  if (this != &other) {
    pcre2_code_free(exact_);
    pcre2_code_free(scan_);
    exact_ = std::exchange(other.exact_, nullptr);
    scan_ = std::exchange(other.scan_, nullptr);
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
  if (whole_word) {
    // The body alone first: a body that closes the wrapping group early must not escape it.
    if (is_regex) {
      auto alone = compile(body, DialectMode::exact, case_sensitive);
      if (!alone.ok()) return std::move(alone).take_error();
      pcre2_code_free(alone.value());
    }
    source = "\\b(?:" + body + ")\\b";
  }
  auto exact = compile(source, DialectMode::exact, case_sensitive);
  if (!exact.ok()) return std::move(exact).take_error();
  SearchRegex regex;
  regex.exact_ = exact.value();
  auto scan = compile(source, DialectMode::line_scan, case_sensitive);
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
