#include "ruvo/search_files.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "core/folder_walk.hpp"
#include "core/utf8.hpp"
#include "ruvo/authorize.hpp"
#include "ruvo/document_io.hpp"
#include "ruvo/glob_set.hpp"
#include "ruvo/search_parallel.hpp"
#include "ruvo/tree.hpp"

namespace app_lib::ruvo {
namespace {

constexpr unsigned kMaxSearchThreads = 8;
// Per thread: files searched ahead of the one taken next, results with matches held at once and
// the memory they may take. A thread that waits for room costs a wake-up for each file taken after,
// so the bounds leave room for the results of usual files to pile up behind a slow one.
constexpr std::size_t kLookAheadPerThread = 256;
constexpr std::size_t kHeldPerThread = 128;
constexpr std::size_t kHeldBytesPerThread = std::size_t{4} << 20;

// What one thread searches files with: the matcher, and the memory each file is read into.
struct FileSearcher {
  explicit FileSearcher(const SearchRegex& regex) : matcher(regex) {}
  RegexMatcher matcher;
  std::string buffer;
};

// The search of one file: nothing when it cannot be read, is too large or is not UTF-8. A file
// in which the scan finds no candidate is passed over before its encoding is checked.
std::optional<TextSearch> search_file(FileSearcher& searcher, const std::string& path) {
  auto bytes = read_file_into(path, MAX_DOCUMENT_BYTES, searcher.buffer);
  if (!bytes.ok()) return std::nullopt;
  const std::optional<std::size_t> candidate = first_candidate(searcher.matcher, bytes.value());
  if (!candidate || !support::is_valid_utf8(bytes.value())) return std::nullopt;
  return search_text_from(searcher.matcher, bytes.value(), *candidate, kMaxSearchMatches);
}

}  // namespace

void collect_search_files(const std::string& folder, bool show_hidden, std::vector<std::string>& out) {
  const auto rules = workspace_walk_rules(
      show_hidden, [](std::string_view name) { return extension_in(name, DOCUMENT_EXTENSIONS); },
      support::UnreadableFolder::skip_folder);
  const support::WalkVisitor visitor{
      [](const support::WalkItem&) {},
      [] {},
      [&](const support::WalkItem& item) { out.emplace_back(item.path); },
  };
  (void)support::walk_folder(folder, rules, visitor);  // skipping unreadable folders never fails
}

std::string relative_search_path(const std::string& path, const std::string& root) {
  if (!root.empty() && path.size() > root.size() && path.starts_with(root)) {
    if (root.back() == '/') return path.substr(root.size());
    if (path[root.size()] == '/') return path.substr(root.size() + 1);
  }
  return path;
}

Result<SearchResponse> search_folder(const std::string& root, const SearchOptions& options) {
  SearchResponse response;
  if (options.query.empty()) return response;
  auto regex = build_search_regex(options.query, options.case_sensitive, options.whole_word, options.is_regex);
  if (!regex.ok()) return std::move(regex).take_error();
  auto include = build_glob_set(options.include_globs);
  if (!include.ok()) return std::move(include).take_error();
  auto exclude = build_glob_set(options.exclude_globs);
  if (!exclude.ok()) return std::move(exclude).take_error();

  std::vector<std::string> collected;
  collect_search_files(root, options.show_hidden, collected);
  std::vector<std::string> files;
  files.reserve(collected.size());
  for (std::string& path : collected) {
    const std::string relative = support::decode_lossy(relative_search_path(path, root));
    if (include.value() && !include.value()->matches(relative)) continue;
    if (exclude.value() && exclude.value()->matches(relative)) continue;
    files.push_back(std::move(path));
  }

  const unsigned hardware = std::max(1U, std::thread::hardware_concurrency());
  const auto threads = static_cast<unsigned>(std::min<std::size_t>({hardware, kMaxSearchThreads, files.size()}));
  const SearchRegex& compiled = regex.value();
  const auto make = [&]() -> FileSearch {
    auto searcher = std::make_shared<FileSearcher>(compiled);
    return [searcher, &files](std::size_t index) { return search_file(*searcher, files[index]); };
  };
  ParallelSearch search(files.size(), make, {threads, kLookAheadPerThread * threads, kHeldPerThread * threads, kHeldBytesPerThread * threads});
  std::size_t total = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::optional<TextSearch> found = search.take(i);
    if (!found || found->match_count == 0) continue;
    truncate_search(*found, kMaxSearchMatches - total);
    total += found->match_count;
    response.files.push_back(SearchFileResult{support::decode_lossy(files[i]), std::move(found->lines)});
    if (total >= kMaxSearchMatches) {
      response.truncated = true;
      break;
    }
  }
  response.match_count = static_cast<std::uint32_t>(total);
  return response;
}

}  // namespace app_lib::ruvo
