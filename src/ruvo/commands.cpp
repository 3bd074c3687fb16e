#include "ruvo/commands.hpp"

namespace app_lib::ruvo {

Reply set_root_dir(std::string, bool, RuvoState&) { return not_implemented("set_root_dir"); }
Reply list_tree(bool, RuvoState&) { return not_implemented("list_tree"); }
Reply take_pending_open_paths(RuvoState&) { return not_implemented("take_pending_open_paths"); }
Reply open_file(std::string, RuvoState&) { return not_implemented("open_file"); }
Reply read_file(std::string, RuvoState&) { return not_implemented("read_file"); }
Reply write_file(std::string, std::string, RuvoState&) { return not_implemented("write_file"); }
Reply save_file_as(std::string, std::string, RuvoState&) { return not_implemented("save_file_as"); }
Reply close_file(RuvoState&) { return not_implemented("close_file"); }
Reply clear_workspace(RuvoState&) { return not_implemented("clear_workspace"); }
Reply create_file(std::string, RuvoState&) { return not_implemented("create_file"); }
Reply create_dir(std::string, RuvoState&) { return not_implemented("create_dir"); }
Reply move_entry(std::string, std::string, RuvoState&) { return not_implemented("move_entry"); }
Reply copy_entry(std::string, std::string, RuvoState&) { return not_implemented("copy_entry"); }
Reply delete_entry(std::string, RuvoState&) { return not_implemented("delete_entry"); }
Reply open_file_binary(std::string, RuvoState&) { return not_implemented("open_file_binary"); }
Reply read_file_binary(std::string, RuvoState&) { return not_implemented("read_file_binary"); }

}  // namespace app_lib::ruvo
