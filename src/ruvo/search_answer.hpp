// The answer of a project search as the page reads it, written out as JSON text:
//   {"files":[{"path":…,"lines":[{"line":N,"text":…,"ranges":[[start,end],…]},…]},…],
//    "matchCount":N,"truncated":bool}
#pragma once

#include <string>

#include "ruvo/search_files.hpp"

namespace app_lib::ruvo {

std::string search_answer_json(const SearchResponse& response);

}  // namespace app_lib::ruvo
