/*
 * Carries out the page's workspace commands: opening a folder or a single file, and reading,
 * writing, creating, moving, copying and deleting entries. A command checks its path, does the
 * disk work on the resolved path, then updates the shared state and answers with a Reply. That
 * state is the root and the opened file, which decide what later commands may reach. Files the
 * user picks outside the workspace go through check_chosen_file or the checks in save_file_as; the
 * others must be authorized by the current root or opened file. State changes come after the disk
 * work they depend on, so a failed command does not switch the workspace first.
 */
#include "ruvo/commands.hpp"

#include <utility>
#include <vector>

#include "core/json_text.hpp"
#include "core/utf8.hpp"
#include "ruvo/authorize.hpp"
#include "ruvo/document_io.hpp"
#include "ruvo/entries.hpp"
#include "ruvo/open_requests.hpp"
#include "ruvo/tree.hpp"

namespace app_lib::ruvo {
namespace {

// A path may hold bytes that are not UTF-8, which JSON text cannot carry; they reach the page as
// U+FFFD.
Json text_of_path(const std::string& path) { return Json(support::decode_lossy(path)); }

Reply answer(const Status& status) { return status.ok() ? Reply::null() : Reply::error(status.error()); }

// A document's text (well-formed UTF-8) as a JSON string, written out in one buffer: dumping it as a
// value grew its buffer a step at a time, and two megabytes took 30-50 ms on the bridge worker.
void append_document_text(std::string& out, std::string_view text) {
  // A sixteenth of the text plus 64 bytes is spare room for quotes and escapes: 1600 bytes of text
  // reserve 1764 more. Text with many escapes can still make the buffer grow.
  out.reserve(out.size() + text.size() + text.size() / 16 + 64);
  append_json_string(out, text);
}

// The checks of a path the user chose outside the workspace: absolute, no "..", existing, a
// regular file of the list. Answers the canonical path.
Result<std::string> check_chosen_file(const std::string& path, const ExtensionList& extensions) {
  if (!is_absolute(path)) return Error{"absoluteRequired"};
  if (has_parent_ref(path)) return Error{"parentRef"};
  auto canonical = canonicalize(path);
  if (!canonical.ok()) return canonical;
  // Anything that is not a regular file, a folder included, answers "notFound" here.
  if (!status_of(canonical.value()).is_file) return Error{"notFound"};
  // The canonical name is tested, so the extension of the file itself counts and not that of a
  // link to it.
  if (!extension_in(canonical.value(), extensions)) return Error{"unsupported"};
  return canonical;
}

// Single-file mode: no root, the one opened file.
// An existing regular file that the root or the opened file authorizes, with one of the extensions.
Result<std::string> authorized_existing_file(const std::string& path, RuvoState& state,
                                             const ExtensionList& extensions) {
  auto snapshot = read_state(state);
  if (!snapshot.ok()) return std::move(snapshot).take_error();
  auto resolved = authorize_path(path, snapshot.value().root, snapshot.value().opened_file);
  if (!resolved.ok()) return resolved;
  // Authorization also passes paths that do not exist yet, so existence has to be tested here. A
  // folder gets its own error before the general "notFound".
  const PathStatus status = status_of(resolved.value());
  if (status.is_folder) return Error{"isDirectory"};
  if (!status.is_file) return Error{"notFound"};
  if (!extension_in(resolved.value(), extensions)) return Error{"unsupported"};
  return resolved;
}

Status enter_single_file(RuvoState& state, const std::string& canonical) {
  // The root goes first: if that fails, the opened file has not been touched. With no root left,
  // authorize_path admits the opened file alone.
  Status cleared = state.root_dir.replace(std::nullopt);
  if (!cleared.ok()) return cleared;
  return state.opened_file.replace(canonical);
}

// For the commands that work on the root only and pay no attention to the opened file.
Result<std::optional<std::string>> copy_root(RuvoState& state) { return state.root_dir.copy(); }

// After a move or a delete: an opened file at or below `old_path` follows it to `new_path`, or is
// forgotten when there is no new path.
Status follow_opened_file(RuvoState& state, const std::string& old_path, const std::optional<std::string>& new_path) {
  // The lock is held from the test to the change, so no other command can replace the opened file
  // in between.
  auto guard = state.opened_file.lock();
  if (!guard.ok()) return std::move(guard).take_error();
  std::optional<std::string>& opened = *guard.value();
  if (!opened || !is_at_or_below(*opened, old_path)) return ok_status();
  if (new_path) {
    // With "/w/a" moved to "/w/b", an opened "/w/a/x.md" becomes "/w/b/x.md"; if the file itself
    // was moved, the rest is empty and the new path stands alone. Cutting by length needs
    // `old_path` in the same canonical form as the stored path, without a trailing "/".
    opened = *new_path + opened->substr(old_path.size());
  } else {
    opened.reset();
  }
  return ok_status();
}

}  // namespace

Reply set_root_dir(std::string path, bool show_hidden, RuvoState& state, TreeForm form) {
  if (!is_absolute(path)) return Reply::error("absoluteRequired");
  if (has_parent_ref(path)) return Reply::error("parentRef");
  auto canonical = canonicalize(path);
  if (!canonical.ok()) return Reply::error(canonical.error());
  if (!status_of(canonical.value()).is_folder) return Reply::error("notAFolder");
  // The tree is built before the state changes, so a folder that cannot be listed leaves the
  // earlier workspace in place.
  auto tree = build_tree(canonical.value(), show_hidden);
  if (!tree.ok()) return Reply::error(tree.error());
  // The canonical form is stored because authorize_path compares it with canonical paths; a root
  // kept as a link would admit nothing below it.
  if (Status set = state.root_dir.replace(canonical.value()); !set.ok()) return Reply::error(set.error());
  // Opening a folder ends single-file mode, so a file opened earlier from elsewhere is no longer
  // admitted.
  if (Status cleared = state.opened_file.replace(std::nullopt); !cleared.ok()) return Reply::error(cleared.error());
  const std::string root = support::decode_lossy(canonical.value());
  if (form == TreeForm::flat) return Reply::value(to_flat_json(root, tree.value()));
  Json folder = Json::object();
  folder["root"] = root;
  folder["tree"] = to_json(tree.value());
  return Reply::value(std::move(folder));
}

Reply list_tree(bool show_hidden, RuvoState& state, TreeForm form) {
  auto root = copy_root(state);
  if (!root.ok()) return Reply::error(root.error());
  // Single-file mode has no root, so it has no tree to list either.
  if (!root.value()) return Reply::error("noWorkspace");
  return Reply::from(build_tree(*root.value(), show_hidden), [&](const std::vector<FileNode>& nodes) {
    return form == TreeForm::flat ? to_flat_json(support::decode_lossy(*root.value()), nodes) : to_json(nodes);
  });
}

Reply take_pending_open_paths(RuvoState& state) {
  auto guard = state.pending_open_paths.lock();
  if (!guard.ok()) return Reply::error(guard.error());
  // The list is taken and emptied under one lock, so a path is handed out once. A second call with
  // nothing new answers an empty array.
  std::vector<std::string> paths = std::exchange(*guard.value(), {});
  Json list = Json::array();
  for (const std::string& path : paths) list.push_back(path);
  return Reply::value(std::move(list));
}

Reply open_file(std::string path, RuvoState& state) {
  auto canonical = check_chosen_file(path, DOCUMENT_EXTENSIONS);
  if (!canonical.ok()) return Reply::error(canonical.error());
  // Read before the mode changes: a document that cannot be read leaves the current workspace as
  // it was.
  auto text = read_document(canonical.value());
  if (!text.ok()) return Reply::error(text.error());
  if (Status entered = enter_single_file(state, canonical.value()); !entered.ok()) return Reply::error(entered.error());
  // The object is put together by hand so that the text is written straight into the reply. The
  // path still goes through the JSON writer, which quotes and escapes it. The result has the form
  // {"path":"/w/a.md","content":"..."}.
  std::string opened = "{\"path\":" + to_json_text(text_of_path(canonical.value())) + ",\"content\":";
  append_document_text(opened, text.value());
  opened.push_back('}');
  return Reply::json_text(std::move(opened));
}

Reply read_file(std::string path, RuvoState& state) {
  auto resolved = authorized_existing_file(path, state, DOCUMENT_EXTENSIONS);
  if (!resolved.ok()) return Reply::error(resolved.error());
  auto text = read_document(resolved.value());
  if (!text.ok()) return Reply::error(text.error());
  // The reply is the document as a bare JSON string, without an object around it.
  std::string answer;
  append_document_text(answer, text.value());
  return Reply::json_text(std::move(answer));
}

Reply write_file(std::string path, std::string content, RuvoState& state) {
  auto snapshot = read_state(state);
  if (!snapshot.ok()) return Reply::error(snapshot.error());
  // The target need not exist, so this can also write a new document below the root. The opened
  // file stays the same.
  auto resolved = validate_document_write(path, snapshot.value().root, snapshot.value().opened_file);
  if (!resolved.ok()) return Reply::error(resolved.error());
  return answer(write_document(resolved.value(), content));
}

Reply save_file_as(std::string path, std::string content, RuvoState& state) {
  // The user chooses the place, so neither the root nor the opened file is asked. The path must
  // still be absolute, free of ".." and named like a document.
  if (!is_absolute(path)) return Reply::error("absoluteRequired");
  if (has_parent_ref(path)) return Reply::error("parentRef");
  if (!extension_in(path, DOCUMENT_EXTENSIONS)) return Reply::error("unsupported");
  auto resolved = resolve_for_check(path);
  if (!resolved.ok()) return Reply::error(resolved.error());
  if (status_of(resolved.value()).is_folder) return Reply::error("isDirectory");
  // A link named like a document may lead to another kind of file.
  if (!extension_in(resolved.value(), DOCUMENT_EXTENSIONS)) return Reply::error("unsupported");
  if (Status written = write_document(resolved.value(), content); !written.ok()) return Reply::error(written.error());
  // Taken after the write, because the path may have been new before it and only an existing one
  // can be canonicalized.
  auto canonical = canonicalize(resolved.value());
  if (!canonical.ok()) return Reply::error(canonical.error());
  // From here on the saved file is admitted by read_file and write_file even when it lies outside
  // the root. The root itself is kept.
  if (Status set = state.opened_file.replace(canonical.value()); !set.ok()) return Reply::error(set.error());
  return Reply::value(text_of_path(canonical.value()));
}

// The root stays, so documents below it can still be read and written.
Reply close_file(RuvoState& state) { return answer(state.opened_file.replace(std::nullopt)); }

Reply clear_workspace(RuvoState& state) {
  // If the root cannot be cleared, the command ends before the opened file is touched.
  if (Status cleared = state.root_dir.replace(std::nullopt); !cleared.ok()) return Reply::error(cleared.error());
  return answer(state.opened_file.replace(std::nullopt));
}

Reply create_file(std::string path, RuvoState& state) {
  // Testing the name as given is enough here: the target must not exist, so resolving keeps its
  // last component and changes only the folder before it.
  if (!extension_in(path, DOCUMENT_EXTENSIONS)) return Reply::error("unsupported");
  auto root = copy_root(state);
  if (!root.ok()) return Reply::error(root.error());
  auto resolved = validate_create_target(path, root.value());
  if (!resolved.ok()) return Reply::error(resolved.error());
  if (Status created = create_empty_file(resolved.value()); !created.ok()) return Reply::error(created.error());
  return Reply::from(canonicalize(resolved.value()), text_of_path);
}

Reply create_dir(std::string path, RuvoState& state) {
  auto root = copy_root(state);
  if (!root.ok()) return Reply::error(root.error());
  // No extension test, unlike create_file: a folder may have any name.
  auto resolved = validate_create_target(path, root.value());
  if (!resolved.ok()) return Reply::error(resolved.error());
  return answer(create_folder(resolved.value()));
}

Reply move_entry(std::string from, std::string to, RuvoState& state) {
  auto root = copy_root(state);
  if (!root.ok()) return Reply::error(root.error());
  // The target must be new, so the rename is not asked to replace an entry found there by the
  // check.
  auto transfer = validate_transfer(from, to, root.value());
  if (!transfer.ok()) return Reply::error(transfer.error());
  const Transfer& paths = transfer.value();
  if (Status moved = rename_entry(paths.source, paths.target); !moved.ok()) return Reply::error(moved.error());
  auto canonical = canonicalize(paths.target);
  if (!canonical.ok()) return Reply::error(canonical.error());
  // Done only after the rename succeeded. Without it an opened document inside the moved entry
  // would keep its old path, and saving would write to the old place. The old path comes from the
  // check, since it can no longer be resolved.
  if (Status followed = follow_opened_file(state, paths.source, canonical.value()); !followed.ok()) {
    return Reply::error(followed.error());
  }
  return Reply::value(text_of_path(canonical.value()));
}

Reply copy_entry(std::string from, std::string to, RuvoState& state) {
  auto root = copy_root(state);
  if (!root.ok()) return Reply::error(root.error());
  auto transfer = validate_transfer(from, to, root.value());
  if (!transfer.ok()) return Reply::error(transfer.error());
  // The opened file needs no update: the source stays where it is.
  return answer(copy_recursive(transfer.value().source, transfer.value().target));
}

Reply delete_entry(std::string path, RuvoState& state) {
  auto root = copy_root(state);
  if (!root.ok()) return Reply::error(root.error());
  if (!root.value()) return Reply::error("noWorkspace");
  // The opened file is not passed on, so a document outside the root cannot be deleted even while
  // it is open.
  auto resolved = authorize_path(path, root.value(), std::nullopt);
  if (!resolved.ok()) return Reply::error(resolved.error());
  if (!status_of(resolved.value()).exists) return Reply::error("notFound");
  // The arguments are in the reverse of the usual order: this asks whether the root lies at or
  // below the entry. With the root "/w", deleting "/w" is refused, since authorize_path admits the
  // root itself, while "/w/a" goes on.
  if (is_at_or_below(*root.value(), resolved.value())) return Reply::error("invalidTarget");
  if (Status trashed = move_to_trash(resolved.value()); !trashed.ok()) return Reply::error(trashed.error());
  // Forgets the opened file when it was the deleted entry or lay inside the deleted folder.
  return answer(follow_opened_file(state, resolved.value(), std::nullopt));
}

Reply open_file_binary(std::string path, RuvoState& state) {
  auto canonical = check_chosen_file(path, BINARY_EXTENSIONS);
  if (!canonical.ok()) return Reply::error(canonical.error());
  // No bytes are read here. Making the file the opened one is what lets a following
  // read_file_binary pass its authorization.
  if (Status entered = enter_single_file(state, canonical.value()); !entered.ok()) return Reply::error(entered.error());
  return Reply::value(text_of_path(canonical.value()));
}

Reply read_file_binary(std::string path, RuvoState& state) {
  auto resolved = authorized_existing_file(path, state, BINARY_EXTENSIONS);
  if (!resolved.ok()) return Reply::error(resolved.error());
  // The size limit is applied at this read; open_file_binary does not look at the size.
  auto bytes = read_file_bytes(resolved.value(), MAX_BINARY_BYTES);
  if (!bytes.ok()) return Reply::error(bytes.error());
  // Moved, so that a large file is not copied once more on its way into the reply.
  return Reply::bytes(std::move(bytes).value());
}

}  // namespace app_lib::ruvo
