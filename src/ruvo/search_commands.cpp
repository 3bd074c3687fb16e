#include "ruvo/search_commands.hpp"

namespace app_lib::ruvo {

Reply search_in_folder(std::string, bool, bool, bool, std::string, std::string, bool, RuvoState&) {
  return not_implemented("search_in_folder");
}

Reply replace_in_file(std::string, std::string, bool, bool, bool, std::string,
                      std::optional<std::vector<std::uint32_t>>, RuvoState&) {
  return not_implemented("replace_in_file");
}

}  // namespace app_lib::ruvo
