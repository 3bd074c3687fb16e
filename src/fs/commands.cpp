#include "fs/commands.hpp"

namespace app_lib::fs {

Reply fs_list_dir(std::string) { return not_implemented("fs_list_dir"); }
Reply fs_read_file(std::string) { return not_implemented("fs_read_file"); }
Reply fs_write_file(std::string, std::string) { return not_implemented("fs_write_file"); }
Reply fs_home_dir() { return not_implemented("fs_home_dir"); }

}  // namespace app_lib::fs
