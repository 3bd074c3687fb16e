// Raw file-system commands: no workspace checks, plain English error texts.
#pragma once

#include <string>

#include "core/reply.hpp"

namespace app_lib::fs {

Reply fs_list_dir(std::string path);
Reply fs_read_file(std::string path);
Reply fs_write_file(std::string path, std::string content);
Reply fs_home_dir();

}  // namespace app_lib::fs
