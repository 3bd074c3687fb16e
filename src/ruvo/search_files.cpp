#include "ruvo/search_files.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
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
// Files listed are handed to the search this many at a time, and when a folder is done.
constexpr std::size_t kListedBatch = 16;

// What one thread searches files with: the matcher, and the memory each file is read into.
struct FileSearcher {
  explicit FileSearcher(const SearchRegex& regex) : matcher(regex) {}
  RegexMatcher matcher;
  std::string buffer;
};

// The search of one file: nothing when it cannot be read, is too large or is not UTF-8. A file
// in which the scan finds no candidate is passed over before its encoding is checked.
std::optional<TextSearch> search_file(FileSearcher& searcher, const std::string& path, const SearchBounds& bounds) {
  if (bounds.stopped()) {
    TextSearch stopped;
    stopped.stopped = true;
    return stopped;
  }
  auto bytes = read_file_into(path, MAX_DOCUMENT_BYTES, searcher.buffer);
  if (!bytes.ok()) return std::nullopt;
  const std::optional<std::size_t> candidate = first_candidate(searcher.matcher, bytes.value());
  if (!candidate || !support::is_valid_utf8(bytes.value())) return std::nullopt;
  return search_text_from(searcher.matcher, bytes.value(), *candidate, kMaxSearchMatches, bounds);
}

// Walks the searchable files below `folder` in search order: each is handed to `file`, and
// `folder_done` is called once a folder's files have all been.
void walk_search_files(const std::string& folder, bool show_hidden, const std::function<void(std::string_view)>& file,
                       const std::function<void()>& folder_done) {
  const auto rules = workspace_walk_rules(
      show_hidden, [](std::string_view name) { return extension_in(name, DOCUMENT_EXTENSIONS); },
      support::UnreadableFolder::skip_folder);
  const support::WalkVisitor visitor{
      [](const support::WalkItem&) {},
      folder_done,
      [&](const support::WalkItem& item) { file(item.path); },
  };
  (void)support::walk_folder(folder, rules, visitor);  // skipping unreadable folders never fails
}

// The paths of the files to search, appended by the thread that walks the folder while the
// search threads read them.
class ListedFiles {
 public:
  void add(std::string path) {
    const std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
  }
  std::string at(std::size_t index) {
    const std::lock_guard lock(mutex_);
    return paths_[index];
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> paths_;
};

// Lists the files of the search below `root` that the globs let through, handing them to `search`
// as they come; the list is finished even when listing fails, whose exception is kept in `error`.
void list_search_files(const std::string& root, const SearchOptions& options, const std::optional<GlobSet>& include,
                       const std::optional<GlobSet>& exclude, ListedFiles& files, ParallelSearch& search,
                       std::exception_ptr& error) {
  std::size_t count = 0;
  try {
    const bool filtered = include || exclude;
    walk_search_files(
        root, options.show_hidden,
        [&](std::string_view path) {
          if (filtered) {
            const std::string relative = support::decode_lossy(relative_search_path(std::string(path), root));
            if (include && !include->matches(relative)) return;
            if (exclude && exclude->matches(relative)) return;
          }
          files.add(std::string(path));
          if (++count % kListedBatch == 0) search.extend(count);
        },
        [&] { search.extend(count); });
  } catch (...) {
    error = std::current_exception();
  }
  search.extend(count);
  search.finish();
}

}  // namespace

void collect_search_files(const std::string& folder, bool show_hidden, std::vector<std::string>& out) {
  walk_search_files(
      folder, show_hidden, [&](std::string_view path) { out.emplace_back(path); }, [] {});
}

std::string relative_search_path(const std::string& path, const std::string& root) {
  if (!root.empty() && path.size() > root.size() && path.starts_with(root)) {
    if (root.back() == '/') return path.substr(root.size());
    if (path[root.size()] == '/') return path.substr(root.size() + 1);
  }
  return path;
}

Result<SearchResponse> search_folder(const std::string& root, const SearchOptions& options,
                                     const std::function<bool()>& stopped) {
  SearchResponse response;
  if (options.query.empty()) return response;
  auto regex = build_search_regex(options.query, options.case_sensitive, options.whole_word, options.is_regex);
  if (!regex.ok()) return std::move(regex).take_error();
  auto include = build_glob_set(options.include_globs);
  if (!include.ok()) return std::move(include).take_error();
  auto exclude = build_glob_set(options.exclude_globs);
  if (!exclude.ok()) return std::move(exclude).take_error();

  const unsigned threads = std::min(std::max(1U, std::thread::hardware_concurrency()), kMaxSearchThreads);
  const SearchRegex& compiled = regex.value();
  ListedFiles files;
  // Set once the answer is complete up to where it ends: the files searched ahead are dropped.
  std::atomic<bool> ended{false};
  const SearchBounds bounds{kSearchLeftOutBudget,
                            [&] { return ended.load(std::memory_order_relaxed) || (stopped && stopped()); }};
  const auto make = [&]() -> FileSearch {
    auto searcher = std::make_shared<FileSearcher>(compiled);
    return [searcher, &files, &bounds](std::size_t index) { return search_file(*searcher, files.at(index), bounds); };
  };
  ParallelSearch search(StillListing{}, make,
                        {threads, kLookAheadPerThread * threads, kHeldPerThread * threads,
                         kHeldBytesPerThread * threads});
  // The folder is walked on a thread of its own while the files already listed are searched.
  std::exception_ptr listing_error;
  const auto list = [&] {
    list_search_files(root, options, include.value(), exclude.value(), files, search, listing_error);
  };
  std::jthread lister;  // after the search: joined before it goes
  try {
    lister = std::jthread(list);
  } catch (const std::system_error&) {
    list();
  }
  std::size_t total = 0;
  std::size_t left_out = 0;
  for (std::size_t i = 0; search.has(i); ++i) {
    std::optional<TextSearch> found = search.take(i);
    if (!found) continue;
    // The search ends with this file when it was stopped in it, or when its lines left out spend
    // what the budget has left: the file is kept up to the one that does.
    bool last = found->stopped;
    if (!found->left_out.empty()) {
      response.incomplete = true;
      const std::size_t room = kSearchLeftOutBudget - left_out;
      if (found->left_out.size() >= room) {
        cut_search_after(*found, found->left_out[room - 1]);
        last = true;
      }
      left_out += found->left_out.size();
    }
    if (last) {
      response.incomplete = true;
      ended = true;
    }
    if (found->match_count > 0) {
      truncate_search(*found, kMaxSearchMatches - total);
      total += found->match_count;
      response.files.push_back(SearchFileResult{support::decode_lossy(files.at(i)), std::move(found->lines)});
      if (total >= kMaxSearchMatches) {
        response.truncated = true;
        break;
      }
    }
    if (last) break;
  }
  ended = true;
  if (lister.joinable()) lister.join();
  if (listing_error) std::rethrow_exception(listing_error);
  response.match_count = static_cast<std::uint32_t>(total);
  return response;
}

}  // namespace app_lib::ruvo
