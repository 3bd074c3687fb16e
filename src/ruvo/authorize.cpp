/*
 * Decides whether a path given by the page may be used, and turns it into the canonical path that
 * the file operations then work on. The text of the path is tested first, then links are resolved,
 * and only the resolved form is compared with the root and the opened file. The validate functions
 * build on authorize_path and add their own conditions about existence, kind and extension. No
 * state is changed: the root and the opened file come in as copies, and both are expected in
 * canonical form, because the comparison is by text.
 */
#include "ruvo/authorize.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/folder_walk.hpp"
#include "core/system_error.hpp"
#include "core/utf8.hpp"

namespace app_lib::ruvo {
namespace {

// The components of a path, "." and empty ones dropped (a leading "/" is not a component).
std::vector<std::string_view> components_of(std::string_view path) {
  // The parts are views into `path`, so the string behind it must outlive them. "/a//./b/" gives
  // "a" and "b".
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The bound is inclusive so that an empty path or a trailing "/" ends the loop through one last
  // empty part, which is dropped.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::string_view last_component(std::string_view path) {
  auto parts = components_of(path);
  return parts.empty() ? std::string_view{} : parts.back();
}

// True when a component of `path` that reads with U+FFFD (read lossily as UTF-8) shares that
// reading with another entry of its folder: the page, which sees names only so, cannot tell them
// apart, and the path might reach the other one.
bool lossy_name_is_shared(std::string_view path) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string folder = "/";
  // `folder` grows by the real bytes of each component, so the listing is that of the true folder
  // and not of its lossy reading.
  for (std::string_view part : components_of(path)) {
    const std::string shown = support::decode_lossy(part);
    // Folders are listed only for names that show the replacement character; ordinary paths cost
    // no directory reads.
    if (shown.find(kReplacement) != std::string::npos) {
      auto listed = support::list_folder(folder);
      if (listed.ok()) {
        for (const support::FolderEntry& entry : listed.value()) {
          // The names "a" + byte FE and "a" + byte FF differ, yet both read as "a" + U+FFFD, so
          // either one is reported as shared.
          if (entry.name != part && support::decode_lossy(entry.name) == shown) return true;
        }
      }
    }
    folder = support::join_path(folder, part);
  }
  return false;
}

Error resolve_failed(int error_number) { return Error{"resolveFailed: " + support::system_error_text(error_number)}; }

}  // namespace

Result<StateSnapshot> read_state(RuvoState& state) {
  auto root = state.root_dir.copy();
  if (!root.ok()) return std::move(root).take_error();
  auto opened = state.opened_file.copy();
  if (!opened.ok()) return std::move(opened).take_error();
  return StateSnapshot{std::move(root).value(), std::move(opened).value()};
}

bool extension_in(std::string_view path, const ExtensionList& list) {
  std::string_view name = last_component(path);
  std::size_t dot = name.rfind('.');
  // "notes.MD" goes on with "MD", while ".md" and "notes" have no extension. For "notes." the
  // extension is empty and matches no entry.
  if (name == ".." || dot == std::string_view::npos || dot == 0) return false;
  std::string_view extension = name.substr(dot + 1);
  if (!support::is_valid_utf8(extension)) return false;
  std::string lowered(extension);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view entry : list) {
    if (entry == lowered) return true;
  }
  return false;
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool has_parent_ref(std::string_view path) {
  for (std::string_view part : components_of(path)) {
    if (part == "..") return true;
  }
  return false;
}

bool is_at_or_below(std::string_view path, std::string_view base) {
  auto path_parts = components_of(path);
  auto base_parts = components_of(base);
  // The components do not show a leading "/", so "/a" and "a" would look equal without the first
  // test. The second keeps the loop inside `path_parts`.
  if (is_absolute(path) != is_absolute(base) || base_parts.size() > path_parts.size()) return false;
  for (std::size_t i = 0; i < base_parts.size(); ++i) {
    // Whole components are compared: "/w/ab" is not below "/w/a", although the text starts the
    // same.
    if (path_parts[i] != base_parts[i]) return false;
  }
  return true;
}

Result<std::string> canonicalize(const std::string& path) {
  // With a null buffer realpath allocates the result itself, and the caller must release it with
  // free.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return resolve_failed(errno);
  return std::string(resolved.get());
}

PathStatus status_of(const std::string& path) {
  struct stat status {};
  // A link whose target is gone also lands here, since stat follows links: it counts as not
  // existing.
  if (stat(path.c_str(), &status) != 0) return {};
  return PathStatus{true, S_ISDIR(status.st_mode), S_ISREG(status.st_mode)};
}

Result<std::string> resolve_for_check(const std::string& path) {
  struct stat status {};
  // Read before the stat below, which reuses `status`. When stat fails, this flag tells a link
  // that leads nowhere from a name that is simply new.
  bool is_link = lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  if (stat(path.c_str(), &status) == 0) {
    auto canonical = canonicalize(path);
    if (canonical.ok() && lossy_name_is_shared(canonical.value())) return Error{"notFound"};
    return canonical;
  }
  if (is_link) return Error{"dangling"};
  // The parent and the final name, as a path library splits them: "." and repeated separators
  // do not count, a final ".." has no name.
  auto parts = components_of(path);
  if (parts.empty()) return Error{"saveDirInvalid"};  // "/" or an empty path: no parent
  // "/w/docs/new.md" gives the parent "/w/docs" and the name "new.md"; "/new.md" gives "/". A bare
  // "new.md" leaves the parent empty and is refused.
  std::string parent = is_absolute(path) ? "/" : "";
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!parent.empty() && parent.back() != '/') parent += '/';
    parent += parts[i];
  }
  if (parent.empty()) return Error{"saveDirInvalid"};
  std::string_view name = parts.back();
  if (name == "..") return Error{"fileNameInvalid"};
  auto canonical_parent = canonicalize(parent);
  if (!canonical_parent.ok()) return canonical_parent;
  std::string resolved = std::move(canonical_parent).value();
  // Only the canonical root folder already ends in "/"; without the test a new file there would
  // become "//new.md".
  if (resolved.back() != '/') resolved += '/';
  resolved += name;
  // A name that does not exist yet can still read like an entry already in the folder, so the new
  // path is tested as well.
  if (lossy_name_is_shared(resolved)) return Error{"notFound"};
  return resolved;
}

Result<std::string> authorize_path(const std::string& path, const std::optional<std::string>& root,
                                   const std::optional<std::string>& opened_file) {
  // These tests need no disk access and see the path as written; after canonicalizing, a ".."
  // would be gone.
  if (!is_absolute(path)) return Error{"absoluteRequired"};
  if (has_parent_ref(path)) return Error{"parentRef"};
  if (!root && !opened_file) return Error{"noWorkspace"};
  auto resolved = resolve_for_check(path);
  if (!resolved.ok()) return resolved;
  const std::string& candidate = resolved.value();
  // The resolved path is compared, so a link inside the root that leads out of it is "outside".
  // The opened file admits only itself, not its neighbours.
  bool admitted = (root && is_at_or_below(candidate, *root)) || (opened_file && candidate == *opened_file);
  if (!admitted) return Error{"outside"};
  return resolved;
}

Result<std::string> validate_document_write(const std::string& path, const std::optional<std::string>& root,
                                            const std::optional<std::string>& opened_file) {
  auto resolved = authorize_path(path, root, opened_file);
  if (!resolved.ok()) return resolved;
  if (status_of(resolved.value()).is_folder) return Error{"isDirectory"};
  // The resolved name counts: a link called "a.md" that leads to "a.bin" is unsupported.
  if (!extension_in(resolved.value(), DOCUMENT_EXTENSIONS)) return Error{"unsupported"};
  return resolved;
}

Result<std::string> validate_create_target(const std::string& path, const std::optional<std::string>& root) {
  if (!root) return Error{"noWorkspace"};
  // The opened file is left out on purpose: only the root can admit a new entry.
  auto resolved = authorize_path(path, root, std::nullopt);
  if (!resolved.ok()) return resolved;
  if (status_of(resolved.value()).exists) return Error{"alreadyExists"};
  return resolved;
}

Result<Transfer> validate_transfer(const std::string& source, const std::string& target,
                                   const std::optional<std::string>& root) {
  if (!root) return Error{"noWorkspace"};
  auto resolved_source = authorize_path(source, root, std::nullopt);
  if (!resolved_source.ok()) return std::move(resolved_source).take_error();
  PathStatus source_status = status_of(resolved_source.value());
  if (!source_status.exists) return Error{"notFound"};
  auto resolved_target = validate_create_target(target, root);
  if (!resolved_target.ok()) return std::move(resolved_target).take_error();
  // Only regular files are held to the lists, and by the name they are to get; a folder may have
  // any name.
  if (source_status.is_file && !extension_in(resolved_target.value(), DOCUMENT_EXTENSIONS) &&
      !extension_in(resolved_target.value(), BINARY_EXTENSIONS)) {
    return Error{"unsupported"};
  }
  // Refuses to put a folder into itself, such as "/w/a" to "/w/a/b". As the target must lie inside
  // the root, this also stops the root itself from being the source.
  if (is_at_or_below(resolved_target.value(), resolved_source.value())) return Error{"invalidTarget"};
  return Transfer{std::move(resolved_source).value(), std::move(resolved_target).value()};
}

}  // namespace app_lib::ruvo
