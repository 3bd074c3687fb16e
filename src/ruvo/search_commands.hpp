// Project search and replace commands, as the dispatcher calls them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/reply.hpp"
#include "ruvo/state.hpp"

namespace app_lib::ruvo {

// The search of `turn` (from `state.searches.start()`) stops, incomplete, once it is stopped there.
Reply search_in_folder(std::string query, bool case_sensitive, bool whole_word, bool is_regex,
                       std::string include_globs, std::string exclude_globs, bool show_hidden, std::uint64_t turn,
                       RuvoState& state);
Reply replace_in_file(std::string path, std::string query, bool case_sensitive, bool whole_word, bool is_regex,
                      std::string replacement, std::optional<std::vector<std::uint32_t>> occurrences, RuvoState& state);

}  // namespace app_lib::ruvo
