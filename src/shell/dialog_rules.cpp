/*
 * Turns the page's JSON into checked dialog options, fills in a start folder, builds file name
 * patterns and plays back scripted answers. Parsing stops at the first option it refuses and
 * returns that error, while absent or null options keep their defaults. No window is needed for
 * any of it.
 */
#include "shell/dialog_rules.hpp"

#include <cctype>

#include "shell/atomic_file.hpp"

namespace app_lib::shell {
namespace {

// Absent or null is a success holding an empty optional, and a wrong type is an error naming the
// key. Callers therefore test the Result first and the optional afterwards.
Result<std::optional<std::string>> optional_string(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return Error{std::string("invalid dialog option `") + key + "`: expected a string"};
  return std::optional<std::string>(it->get<std::string>());
}

// Absent or null: false.
Result<bool> optional_bool(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return false;
  if (!it->is_boolean()) return Error{std::string("invalid dialog option `") + key + "`: expected a boolean"};
  return it->get<bool>();
}

}  // namespace

Result<DialogOptions> read_dialog_options(const Json& arguments) {
  DialogOptions options;
  // Arguments without options mean all defaults, not an error; only an options value of the wrong
  // type is refused.
  if (!arguments.is_object()) return options;
  const auto it = arguments.find("options");
  if (it == arguments.end() || it->is_null()) return options;
  if (!it->is_object()) return Error{"invalid dialog options: expected an object"};
  const Json& o = *it;
  auto directory = optional_bool(o, "directory");
  if (!directory) return std::move(directory).take_error();
  options.directory = directory.value();
  auto multiple = optional_bool(o, "multiple");
  if (!multiple) return std::move(multiple).take_error();
  options.multiple = multiple.value();
  auto title = optional_string(o, "title");
  if (!title) return std::move(title).take_error();
  options.title = title.value();
  auto path = optional_string(o, "defaultPath");
  if (!path) return std::move(path).take_error();
  options.default_path = path.value();
  // Filters are read more loosely than the options above. A value that is no array is ignored, and
  // so are names and extensions that are not strings: ["md", 5] keeps just "md". An element that
  // is no object still fails the whole call.
  if (const auto filters = o.find("filters"); filters != o.end() && filters->is_array()) {
    for (const auto& filter : *filters) {
      if (!filter.is_object()) return Error{"invalid dialog filter: expected an object"};
      FileFilter f;
      if (const auto name = filter.find("name"); name != filter.end() && name->is_string()) f.name = *name;
      if (const auto ext = filter.find("extensions"); ext != filter.end() && ext->is_array()) {
        for (const auto& e : *ext) {
          if (e.is_string()) f.extensions.push_back(e.get<std::string>());
        }
      }
      options.filters.push_back(std::move(f));
    }
  }
  return options;
}

std::string extension_pattern(const std::string& extension) {
  // Taken as it is, because the loop below would make it "*.[*]", which matches only names ending
  // in a literal ".*".
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (const char c : extension) {
    // std::isalpha is undefined for negative values, which a plain char can have.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      // Inside brackets a wildcard stands for itself, so "a?" becomes "*.[aA][?]".
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

Json DialogAnswers::next() {
  const auto text = read_whole_file(file_).text;
  // Counted before the checks, so a call that finds the file unreadable still uses up its turn and
  // later dialogs keep their places in the list.
  const std::size_t index = used_++;
  if (!text) return nullptr;
  // The last argument turns exceptions off: malformed text gives a discarded value, which is no
  // array and so ends as null.
  const Json answers = Json::parse(*text, nullptr, false);
  if (!answers.is_array() || index >= answers.size()) return nullptr;
  return answers[index];
}

DialogOptions with_start_folder(DialogOptions options, const std::optional<std::string>& open_folder,
                                const std::string& home) {
  if (options.directory && !options.default_path) options.default_path = open_folder ? *open_folder : home;
  return options;
}

}  // namespace app_lib::shell
