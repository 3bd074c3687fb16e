/*
 * Checks the text system_error_text gives for known error numbers and for one without a
 * description, while the process uses the locale its environment asks for.
 */
#include "core/system_error.hpp"

#include <cerrno>
#include <clocale>

#include <gtest/gtest.h>

namespace app_lib::support {
namespace {

TEST(SystemErrorText, EnglishDescriptionAndNumber) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "No such file or directory (os error 2)"},
      {EACCES, "Permission denied (os error 13)"},
      {EEXIST, "File exists (os error 17)"},
      {ENOTDIR, "Not a directory (os error 20)"},
      {EISDIR, "Is a directory (os error 21)"},
      {ENOTEMPTY, "Directory not empty (os error 39)"},
      {EXDEV, "Invalid cross-device link (os error 18)"},
      {99999, "Unknown error 99999 (os error 99999)"},
  };
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied before the next setlocale call, which may overwrite the string behind the pointer. The
  // copy is what restores the locale for later tests in this process.
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_ALL, "");  // whatever the environment asks for: the text stays English
  for (const auto& [number, text] : cases) EXPECT_EQ(system_error_text(number), text);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace app_lib::support
