/*
 * Answers commands by calling the raw file functions and wrapping what they return: an error text
 * becomes the error answer, a value passes through an encoder into JSON. No state is kept between
 * commands.
 */
#include "fs/commands.hpp"

#include <utility>
#include <vector>

#include "fs/raw_files.hpp"

namespace app_lib::fs {
namespace {

Json entry_json(const FsEntry& entry) {
  Json json = Json::object();
  json["name"] = entry.name;
  json["path"] = entry.path;
  json["isDir"] = entry.is_dir;
  return json;
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the dispatcher's signature
Reply fs_list_dir(std::string path) {
  return Reply::from(list_dir(path), [](const std::vector<FsEntry>& entries) {
    Json list = Json::array();
    for (const auto& entry : entries) list.push_back(entry_json(entry));
    return list;
  });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the dispatcher's signature
Reply fs_read_file(std::string path) {
  // Taking the text by value lets the result's string be moved in, not copied.
  return Reply::from(read_text_file(path), [](std::string text) { return Json(std::move(text)); });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the dispatcher's signature
Reply fs_write_file(std::string path, std::string content) {
  const Status written = write_text_file(path, content);
  // A Status has no value to encode, so success answers JSON null.
  return written ? Reply::null() : Reply::error(written.error());
}

Reply fs_home_dir() { return Reply::value(Json(home_dir())); }

}  // namespace app_lib::fs
