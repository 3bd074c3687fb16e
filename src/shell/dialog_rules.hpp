// The pure side of the dialog plug-in: the options the page sends and the automation test double.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace app_lib::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct DialogOptions {
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;  // in the order given
};

// Reads {options:{directory, multiple, title?, defaultPath?, filters:[{name, extensions}]}}.
Result<DialogOptions> read_dialog_options(const Json& arguments);

// A folder chooser the page gives no default path starts in the open folder, or the home folder when
// none is open (left to itself it starts on its page of recent files, where a typed path does
// nothing); other choosers and given paths are kept.
DialogOptions with_start_folder(DialogOptions options, const std::optional<std::string>& open_folder,
                                const std::string& home);

// A file-chooser pattern matching the extension in any letter case: "md" -> "*.[mM][dD]".
std::string extension_pattern(const std::string& extension);

// The test double: answers from a JSON array in a file, one element per dialog, in order (a path, a
// list of paths, or null); null once the list is used up or the file is unreadable.
class DialogAnswers {
 public:
  explicit DialogAnswers(std::string file) : file_(std::move(file)) {}
  Json next();

 private:
  std::string file_;
  std::size_t used_ = 0;
};

}  // namespace app_lib::shell
