// Workspace, document, entry and viewer commands, as the dispatcher calls them.
#pragma once

#include <string>

#include "core/reply.hpp"
#include "ruvo/state.hpp"

namespace app_lib::ruvo {

// How `set_root_dir` and `list_tree` write the tree: as nested `FileNode`s, or in the flat form the
// page asks for (`to_flat_json`), which `set_root_dir` answers in place of the whole `OpenedFolder`.
enum class TreeForm { nested, flat };

Reply set_root_dir(std::string path, bool show_hidden, RuvoState& state, TreeForm form = TreeForm::nested);
Reply list_tree(bool show_hidden, RuvoState& state, TreeForm form = TreeForm::nested);
Reply take_pending_open_paths(RuvoState& state);
Reply open_file(std::string path, RuvoState& state);
Reply read_file(std::string path, RuvoState& state);
Reply write_file(std::string path, std::string content, RuvoState& state);
Reply save_file_as(std::string path, std::string content, RuvoState& state);
Reply close_file(RuvoState& state);
Reply clear_workspace(RuvoState& state);
Reply create_file(std::string path, RuvoState& state);
Reply create_dir(std::string path, RuvoState& state);
Reply move_entry(std::string from, std::string to, RuvoState& state);
Reply copy_entry(std::string from, std::string to, RuvoState& state);
Reply delete_entry(std::string path, RuvoState& state);
Reply open_file_binary(std::string path, RuvoState& state);
Reply read_file_binary(std::string path, RuvoState& state);

}  // namespace app_lib::ruvo
