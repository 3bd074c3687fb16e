// Files handed over at launch: launch arguments (plain paths or URLs) turned into path strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib {

// The local path of a file URL: a hierarchical path, no host or the host "localhost", each segment
// percent-decoded, the bytes decoded lossily as UTF-8; none for any other URL.
std::optional<std::string> file_url_to_path(std::string_view url);

// Plain paths made absolute against `working_folder`, each ".." going to the parent the file system
// gives (through a symbolic link's target where the path before it exists); of URLs only file URLs
// count, "file:/path" as "file:///path".
std::vector<std::string> open_paths_from_arguments(const std::vector<std::string>& arguments,
                                                   std::string_view working_folder);

}  // namespace app_lib
