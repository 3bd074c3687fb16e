/*
 * Checks the shell's stores, JSON objects held in memory and written to files in one folder. A
 * StoreSet opens a file by its bare name and returns a resource id, by which the commands then
 * name the store. Changes are made in memory first and reach the disk with an explicit save or
 * flush_all(); for automatic saves, a callback is handed the store and its delay. The command
 * tests go through call(), which turns each outcome into plain JSON that can be compared.
 */
#include "shell/store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/resources_plugin.hpp"
#include "shell/store_plugin.hpp"
#include "shell/stored_json.hpp"
#include "temp_folder.hpp"

namespace app_lib::shell {
namespace {

using testing::TempFolder;

// Json itself keeps the order of its source, as the `keys` case further down shows, so the sorting
// is done by store_file_text(): zeta comes first in the input and last in the text.
TEST(StoreFile, TextHasSortedKeysAtEveryLevelAndTwoSpaceIndent) {
  const Json values = Json::parse(R"({"zeta":1,"ruvo-settings":{"theme":"dark","language":"ja","b":[{"y":1,"x":2}]}})");
  EXPECT_EQ(store_file_text(values),
            "{\n  \"ruvo-settings\": {\n    \"b\": [\n      {\n        \"x\": 2,\n        \"y\": 1\n      }\n    ],\n"
            "    \"language\": \"ja\",\n    \"theme\": \"dark\"\n  },\n  \"zeta\": 1\n}");
}

// The object around the arrays is a level too, so n arrays make n + 1 levels: nested_in_key(2) is
// {"k":[[]]}, three levels deep.
std::string nested_in_key(int arrays) { return R"({"k":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}"; }

TEST(StoreFile, OpeningFileContents) {
  // One array less than the limit, plus the object, reaches the limit exactly; the next string
  // goes one level past it.
  const std::string deepest_kept = nested_in_key(kStoredJsonDepthLimit - 1);
  const std::string too_deep = nested_in_key(kStoredJsonDepthLimit);
  const struct {
    const char* name;
    // The two nested cases point into the strings above, which have to outlive the table.
    const char* text;  // nullptr: no file
    Json values;
  } cases[] = {
      {"nested as deep as kept", deepest_kept.c_str(), Json::parse(deepest_kept)},
      {"nested a level deeper than kept", too_deep.c_str(), Json::object()},
      {"missing file", nullptr, Json::object()},
      {"not JSON", "{oops", Json::object()},
      {"a list", "[1,2]", Json::object()},
      {"a number", "7", Json::object()},
      {"an object", R"({"k":"v"})", Json::parse(R"({"k":"v"})")},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    if (c.text) folder.write("settings.json", c.text);
    ResourceTable resources;
    StoreSet stores(folder.path(), resources);
    auto rid = stores.load("settings.json");
    // Contents that cannot be used are no error: the store opens all the same, with an empty
    // object as its values.
    ASSERT_TRUE(rid.ok()) << c.name;
    EXPECT_EQ(stores.find(rid.value())->values, c.values) << c.name;
  }
}

TEST(StoreFile, OnlyBareFileNames) {
  const struct {
    const char* name;
    // A std::string built with its length, because a char pointer would end at the NUL and turn
    // that case into the plain name "a".
    std::string path;
    bool accepted;
  } cases[] = {
      {"plain name", "settings.json", true},
      {"hidden name", ".session.json", true},
      {"parent escape", "../settings.json", false},
      {"sub folder", "sub/settings.json", false},
      {"absolute path", "/etc/passwd", false},
      {"dot dot", "..", false},
      {"dot", ".", false},
      {"empty", "", false},
      {"embedded NUL", std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    ResourceTable resources;
    StoreSet stores(folder.path(), resources);
    EXPECT_EQ(stores.load(c.path).ok(), c.accepted) << c.name;
  }
}

// Runs one command and folds its outcome into a single value: "unknown" if there is no such
// command, an object with `err` for an error, otherwise the reply's JSON. The callback writes
// nothing; it notes the id and delay of a store with auto-save on, and only if the caller passed
// `saves`.
Json call(StoreSet& stores, const char* command, Json arguments,
          std::vector<std::pair<std::uint32_t, int>>* saves = nullptr) {
  auto reply = store_command(stores, command, arguments, [&](std::uint32_t rid, const Store& store) {
    if (saves && store.auto_save_ms) saves->emplace_back(rid, *store.auto_save_ms);
  });
  if (!reply) return "unknown";
  if (reply->is_error()) return Json{{"err", reply->error_text()}};
  return reply->json();
}

TEST(StoreCommands, SameStoreAfterReloadWithUnwrittenValues) {
  TempFolder folder;
  ResourceTable resources;
  StoreSet stores(folder.path(), resources);
  std::vector<std::pair<std::uint32_t, int>> saves;
  const Json rid = call(stores, "load", {{"path", "settings.json"}, {"options", {{"autoSave", 100}}}});
  call(stores, "set", {{"rid", rid}, {"key", "ruvo-settings"}, {"value", {{"theme", "dark"}}}}, &saves);
  EXPECT_EQ(saves, (std::vector<std::pair<std::uint32_t, int>>{{rid.get<std::uint32_t>(), 100}}));
  // The callback only noted the delay of 100, so at this point the value exists in memory alone.
  EXPECT_FALSE(std::filesystem::exists(folder.file("settings.json")));
  // A reloaded page opens the file again: the same store, with the value not yet written.
  const Json again = call(stores, "load", {{"path", "settings.json"}});
  EXPECT_EQ(again, rid);
  EXPECT_EQ(call(stores, "get", {{"rid", again}, {"key", "ruvo-settings"}}), Json::parse(R"([{"theme":"dark"},true])"));
  // Closing the resource keeps the values with the process.
  EXPECT_TRUE(close_resource(resources, {{"rid", again}}).is_value());
  // Only the values are compared from here on, not the id: the resource was closed, but the
  // StoreSet still holds the store.
  const Json reopened = call(stores, "load", {{"path", "settings.json"}});
  EXPECT_EQ(call(stores, "get", {{"rid", reopened}, {"key", "ruvo-settings"}}),
            Json::parse(R"([{"theme":"dark"},true])"));
  // No save command was sent, so this call is what brings the value to the disk.
  ASSERT_TRUE(stores.flush_all().ok());
  EXPECT_EQ(folder.read("settings.json"), "{\n  \"ruvo-settings\": {\n    \"theme\": \"dark\"\n  }\n}");
}

// The rows run in table order on one store and build on each other. The first delete removes b, so
// the second answers false; clear leaves a length of 0, and reload brings back both values because
// neither change was saved. A row moved or added in between can change the answers after it.
TEST(StoreCommands, Answers) {
  TempFolder folder;
  folder.write("s.json", R"({"b":2,"a":1})");
  ResourceTable resources;
  StoreSet stores(folder.path(), resources);
  // Loaded before the table is built, because its rows hold this id. The file lists b before a,
  // which lets the `keys`, `values` and `entries` cases show that the file's order is kept.
  const Json rid = call(stores, "load", {{"path", "s.json"}});
  const struct {
    const char* name;
    const char* command;
    Json arguments;
    Json answer;
  } cases[] = {
      {"get of a missing key", "get", {{"rid", rid}, {"key", "none"}}, Json::parse("[null,false]")},
      {"get of a stored key", "get", {{"rid", rid}, {"key", "a"}}, Json::parse("[1,true]")},
      {"has", "has", {{"rid", rid}, {"key", "b"}}, true},
      {"length", "length", {{"rid", rid}}, 2},
      {"keys in file order", "keys", {{"rid", rid}}, Json::parse(R"(["b","a"])")},
      {"values", "values", {{"rid", rid}}, Json::parse("[2,1]")},
      {"entries", "entries", {{"rid", rid}}, Json::parse(R"([["b",2],["a",1]])")},
      {"delete present", "delete", {{"rid", rid}, {"key", "b"}}, true},
      {"delete absent", "delete", {{"rid", rid}, {"key", "b"}}, false},
      {"get_store of an open file", "get_store", {{"path", "s.json"}}, rid},
      {"get_store of another file", "get_store", {{"path", "other.json"}}, nullptr},
      {"unknown resource",
       "get",
       {{"rid", 999}, {"key", "a"}},
       {{"err", "store not found: resource id 999 is not open"}}},
      {"key of the wrong type", "get", {{"rid", rid}, {"key", 5}}, {{"err", "invalid args `key`: expected a string"}}},
      {"clear", "clear", {{"rid", rid}}, nullptr},
      {"empty after clear", "length", {{"rid", rid}}, 0},
      {"reload from the file", "reload", {{"rid", rid}}, nullptr},
      {"file values back", "length", {{"rid", rid}}, 2},
      {"no such command", "exit", {{"rid", rid}}, "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(stores, c.command, c.arguments), c.answer) << c.name;
}

TEST(StoreCommands, AutoSaveOptions) {
  const struct {
    const char* name;
    Json options;
    // The delays reported for a single `set`: one entry with auto-save on, none with it off.
    std::vector<int> delays;
  } cases[] = {
      {"default delay", nullptr, {100}},
      {"given delay", {{"autoSave", 250}}, {250}},
      {"auto-save off", {{"autoSave", false}}, {}},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    ResourceTable resources;
    StoreSet stores(folder.path(), resources);
    Json load = {{"path", "x.json"}};
    // A null row leaves `options` out of the call altogether, which is how the default of 100 is
    // reached.
    if (!c.options.is_null()) load["options"] = c.options;
    const Json rid = call(stores, "load", load);
    std::vector<std::pair<std::uint32_t, int>> saves;
    call(stores, "set", {{"rid", rid}, {"key", "k"}, {"value", 1}}, &saves);
    std::vector<int> delays;
    for (const auto& [id, ms] : saves) delays.push_back(ms);
    EXPECT_EQ(delays, c.delays) << c.name;
  }
}

TEST(StoreCommands, ExplicitSaveWritesAtomicallyIntoAMissingFolder) {
  TempFolder folder;
  ResourceTable resources;
  // This folder does not exist yet, so the save has to create it before it can write.
  StoreSet stores(folder.file("local.ruvo.app"), resources);
  const Json rid = call(stores, "load", {{"path", "session.json"}});
  call(stores, "set", {{"rid", rid}, {"key", "k"}, {"value", "v"}});
  // A save that worked answers null; a failed one would give an object with `err` here.
  EXPECT_EQ(call(stores, "save", {{"rid", rid}}), nullptr);
  EXPECT_EQ(folder.read("local.ruvo.app/session.json"), "{\n  \"k\": \"v\"\n}");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file("local.ruvo.app"))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST(StoreCommands, SavesAStoreWhoseNameIsNearTheLengthLimit) {
  TempFolder folder;
  ResourceTable resources;
  StoreSet stores(folder.file("local.ruvo.app"), resources);
  // 250 + 5 = 255 bytes, the longest file name that common Linux file systems take. A temporary
  // file named by adding to this name would be too long to create, so the save must not depend on
  // one.
  const std::string name = std::string(250, 's') + ".json";
  const Json rid = call(stores, "load", {{"path", name}});
  call(stores, "set", {{"rid", rid}, {"key", "k"}, {"value", "v"}});
  EXPECT_EQ(call(stores, "save", {{"rid", rid}}), nullptr);
  EXPECT_EQ(folder.read("local.ruvo.app/" + name), "{\n  \"k\": \"v\"\n}");
}

}  // namespace
}  // namespace app_lib::shell
