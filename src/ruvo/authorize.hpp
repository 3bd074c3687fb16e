// Which paths the workspace admits: the extension lists, path tests, and the checks every
// workspace, document, viewer and search command runs before it touches a file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "ruvo/state.hpp"

namespace app_lib::ruvo {

using ExtensionList = std::array<std::string_view, 7>;
inline constexpr ExtensionList DOCUMENT_EXTENSIONS = {"md", "markdown", "txt", "json", "toml", "yaml", "yml"};
inline constexpr ExtensionList BINARY_EXTENSIONS = {"png", "jpg", "jpeg", "svg", "gif", "webp", "pdf"};

// A snapshot of the root and the opened file, each copied under its own lock.
struct StateSnapshot {
  std::optional<std::string> root;
  std::optional<std::string> opened_file;
};
Result<StateSnapshot> read_state(RuvoState& state);

// True when the extension of the path's last component (after its last dot, the dot not being
// the component's first character), ASCII letters lower-cased, is one of the list.
bool extension_in(std::string_view path, const ExtensionList& list);

bool is_absolute(std::string_view path);
// True when a component of the path as written is exactly "..".
bool has_parent_ref(std::string_view path);
// True when `path` is `base` or lies below it, comparing whole components.
bool is_at_or_below(std::string_view path, std::string_view base);

// The canonical form of an existing path, or "resolveFailed: " + the system error text.
Result<std::string> canonicalize(const std::string& path);

// What a status read (links followed) says of a path; `exists` is false when it cannot be read.
struct PathStatus {
  bool exists = false;
  bool is_folder = false;
  bool is_file = false;  // a regular file
};
PathStatus status_of(const std::string& path);

// An existing path canonicalized, a new one as its canonical folder joined with the name as
// given. Errors: "resolveFailed: …", "dangling", "saveDirInvalid", "fileNameInvalid", and
// "notFound" for a path with a name that reads lossily (U+FFFD in place of bytes that are not
// UTF-8) like another entry of its folder: the page sees both names alike, so neither is reached.
Result<std::string> resolve_for_check(const std::string& path);

// The resolved path when it lies at or below the root or is the opened file. Errors, in order:
// "absoluteRequired", "parentRef", "noWorkspace", those of resolve_for_check, "outside".
Result<std::string> authorize_path(const std::string& path, const std::optional<std::string>& root,
                                   const std::optional<std::string>& opened_file);

// An authorized path that is not a folder and has a document extension ("isDirectory",
// "unsupported"); a path that does not exist yet passes.
Result<std::string> validate_document_write(const std::string& path, const std::optional<std::string>& root,
                                            const std::optional<std::string>& opened_file);

// An authorized path inside the root that does not exist yet ("noWorkspace", "alreadyExists").
Result<std::string> validate_create_target(const std::string& path, const std::optional<std::string>& root);

struct Transfer {
  std::string source;
  std::string target;
};
// The resolved source and target of a move or copy: "noWorkspace", the source's authorization,
// "notFound", the target's create checks, "unsupported", "invalidTarget".
Result<Transfer> validate_transfer(const std::string& source, const std::string& target,
                                   const std::optional<std::string>& root);

}  // namespace app_lib::ruvo
