// Replacing the matches of a search query in one document on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace app_lib::ruvo {

struct ReplaceRequest {
  std::string path;
  std::string query;
  bool case_sensitive = false;
  bool whole_word = false;
  bool is_regex = false;
  std::string replacement;
  std::optional<std::vector<std::uint32_t>> occurrences;
};

// The number of matches replaced in the document `request.path` below `root`. The checks run in
// this order: empty query (0, nothing touched), the path's write checks, "notFound", "readFailed",
// "tooLarge", "notUtf8", "invalidRegex"; nothing replaced answers 0 without a write, and the new
// text goes through the safe document write ("writeFailed").
Result<std::uint32_t> replace_in_document(const std::string& root, const ReplaceRequest& request);

}  // namespace app_lib::ruvo
