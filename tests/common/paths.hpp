// Where tests find the built executables and the source tree (compiled in by tests/CMakeLists.txt).
#pragma once

#include <string>

namespace ruvo_test {

inline std::string build_path(const std::string& name) { return std::string(RUVO_TEST_BUILD_DIR) + "/" + name; }
inline std::string source_path(const std::string& name) { return std::string(RUVO_TEST_SOURCE_DIR) + "/" + name; }

}  // namespace ruvo_test
