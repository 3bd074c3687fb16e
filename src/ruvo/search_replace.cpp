/*
 * Runs one replace as a chain of steps, each returning its error before the next starts: the path
 * is checked, the bytes read, the query compiled, the new text built in memory, and only then
 * written.
 */
#include "ruvo/search_replace.hpp"

#include "core/utf8.hpp"
#include "ruvo/authorize.hpp"
#include "ruvo/document_io.hpp"
#include "ruvo/search_regex.hpp"
#include "ruvo/search_text.hpp"

namespace app_lib::ruvo {

Result<std::uint32_t> replace_in_document(const std::string& root, const ReplaceRequest& request) {
  if (request.query.empty()) return 0U;
  auto resolved = validate_document_write(request.path, root, std::nullopt);
  if (!resolved.ok()) return std::move(resolved).take_error();
  const std::string& path = resolved.value();
  if (!status_of(path).is_file) return Error{"notFound"};
  auto bytes = read_file_bytes(path, MAX_DOCUMENT_BYTES);
  if (!bytes.ok()) return std::move(bytes).take_error();
  // Matching runs with PCRE2_NO_UTF_CHECK, so ill-formed bytes must be turned away before it.
  if (!support::is_valid_utf8(bytes.value())) return Error{"notUtf8"};
  auto regex = build_search_regex(request.query, request.case_sensitive, request.whole_word, request.is_regex);
  if (!regex.ok()) return std::move(regex).take_error();
  // The matcher holds a reference to the expression, so `regex` must outlive it.
  RegexMatcher matcher(regex.value());
  auto outcome = replace_in_text(matcher, bytes.value(), request.replacement, request.is_regex, request.occurrences);
  if (!outcome.ok()) return std::move(outcome).take_error();
  if (outcome.value().replaced == 0) return 0U;
  Status written = write_document(path, outcome.value().text);
  if (!written.ok()) return std::move(written).take_error();
  return outcome.value().replaced;
}

}  // namespace app_lib::ruvo
