// Conversion of argument values to their wire types, at the bounds of each type.
#include "lib/args.hpp"

#include <gtest/gtest.h>

namespace app_lib::args {
namespace {

// One row of the table: JSON text goes through a converter, and the printed outcome is compared.
// Value and error share one field, since a row expects one or the other.
struct ConversionCase {
  const char* name;
  const char* json;
  std::function<Result<std::string>(const Json&)> convert;  // the converted value, printed
  const char* expected;  // the printed value, or "error: <reason>"
};

template <typename T>
std::string print(const T& value) {
  // Strings are printed in quotes, so an empty string is visible and the string "none" could not
  // pass for a missing value.
  if constexpr (std::is_same_v<T, std::string>) {
    return "\"" + value + "\"";
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else {
    return std::to_string(value);
  }
}

template <typename T>
std::string print(const std::optional<T>& value) {
  // Prints the inner value by its own type, so an optional holding false gives "some false" and
  // stays apart from "none".
  return value ? "some " + print(*value) : "none";
}

// An overload for the list, which the template above could not print: it would hand the vector to
// std::to_string. It keeps null, printed as "none", apart from an empty list, printed as "[]".
std::string print(const std::optional<std::vector<std::uint32_t>>& value) {
  if (!value) return "none";
  std::string text = "[";
  // The text starts as "[", so a length above 1 means a number is already there and a comma is
  // due.
  for (const auto n : *value) text += (text.size() > 1 ? "," : "") + std::to_string(n);
  return text + "]";
}

// Wraps converters of different result types in one function type, so a single table can hold them
// all. The print overloads must stand above this: the values are standard library types, so a
// later overload in this namespace would not be found.
template <typename T>
std::function<Result<std::string>(const Json&)> as_text(Result<T> (*convert)(const Json&)) {
  return [convert](const Json& value) -> Result<std::string> {
    auto result = convert(value);
    // The prefix keeps a failure apart from a converted value in the one expected field.
    if (!result.ok()) return Error{"error: " + result.error()};
    return print(result.value());
  };
}

// These must stay above kCases. Objects in one source file are initialised in the order they are
// written, and the table copies these functions; copied earlier, they would still be empty.
const auto kString = as_text(to_string);
const auto kBool = as_text(to_bool);
const auto kU16 = as_text(to_u16);
const auto kU32 = as_text(to_u32);
const auto kOptString = as_text(to_optional_string);
const auto kOptBool = as_text(to_optional_bool);
const auto kList = as_text(to_optional_u32_list);

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

// A whole number outside the range is an "invalid value", as 65536 is for u16. A number written
// with a fraction or an exponent is an "invalid type" even when it is whole, such as 80.0 or 1e3.
// 18446744073709551616 is one more than 64 bits can hold, so it is parsed as floating point and
// reported as such. In a list the message names the bad element, not its place.
const ConversionCase kCases[] = {
    {"string_copied", R"("Ada")", kString, R"("Ada")"},
    {"string_empty", R"("")", kString, R"("")"},
    {"string_rejects_null", "null", kString, "error: invalid type: null, expected a string"},
    {"string_rejects_number", "5", kString, "error: invalid type: integer `5`, expected a string"},
    {"string_rejects_bool", "true", kString, "error: invalid type: boolean `true`, expected a string"},
    {"string_rejects_array", "[]", kString, "error: invalid type: sequence, expected a string"},
    {"string_rejects_object", "{}", kString, "error: invalid type: map, expected a string"},
    {"bool_true", "true", kBool, "true"},
    {"bool_false", "false", kBool, "false"},
    {"bool_rejects_integer", "1", kBool, "error: invalid type: integer `1`, expected a boolean"},
    {"bool_rejects_string", R"("true")", kBool, R"(error: invalid type: string "true", expected a boolean)"},
    {"bool_rejects_null", "null", kBool, "error: invalid type: null, expected a boolean"},
    {"u16_zero", "0", kU16, "0"},
    {"u16_max", "65535", kU16, "65535"},
    {"u16_one_too_large", "65536", kU16, "error: invalid value: integer `65536`, expected u16"},
    {"u16_far_too_large", "70000", kU16, "error: invalid value: integer `70000`, expected u16"},
    {"u16_negative", "-1", kU16, "error: invalid value: integer `-1`, expected u16"},
    {"u16_fraction", "1.5", kU16, "error: invalid type: floating point `1.5`, expected u16"},
    {"u16_whole_fraction", "80.0", kU16, "error: invalid type: floating point `80.0`, expected u16"},
    {"u16_exponent", "1e3", kU16, "error: invalid type: floating point `1000.0`, expected u16"},
    {"u16_string", R"("80")", kU16, R"(error: invalid type: string "80", expected u16)"},
    {"u16_null", "null", kU16, "error: invalid type: null, expected u16"},
    {"u32_max", "4294967295", kU32, "4294967295"},
    {"u32_one_too_large", "4294967296", kU32, "error: invalid value: integer `4294967296`, expected u32"},
    {"u32_beyond_64_bits", "18446744073709551616", kU32,
     "error: invalid type: floating point `1.8446744073709552e+19`, expected u32"},
    {"u32_negative", "-7", kU32, "error: invalid value: integer `-7`, expected u32"},
    {"u32_fraction", "2.25", kU32, "error: invalid type: floating point `2.25`, expected u32"},
    {"u32_bool", "false", kU32, "error: invalid type: boolean `false`, expected u32"},
    {"optional_string_value", R"("/bin/sh")", kOptString, R"(some "/bin/sh")"},
    {"optional_string_null_is_none", "null", kOptString, "none"},
    {"optional_string_rejects_number", "3", kOptString, "error: invalid type: integer `3`, expected a string"},
    {"optional_bool_value", "false", kOptBool, "some false"},
    {"optional_bool_null_is_none", "null", kOptBool, "none"},
    {"optional_bool_rejects_string", R"("no")", kOptBool, R"(error: invalid type: string "no", expected a boolean)"},
    {"list_values", "[1, 2]", kList, "[1,2]"},
    {"list_empty", "[]", kList, "[]"},
    {"list_null_is_none", "null", kList, "none"},
    {"list_bounds", "[0, 4294967295]", kList, "[0,4294967295]"},
    {"list_fraction_element", "[1.5]", kList, "error: invalid type: floating point `1.5`, expected u32"},
    {"list_negative_element", "[-1]", kList, "error: invalid value: integer `-1`, expected u32"},
    {"list_one_bad_element_of_many", "[1, 2, 4294967296]", kList,
     "error: invalid value: integer `4294967296`, expected u32"},
    {"list_string_element", R"([1, "2"])", kList, R"(error: invalid type: string "2", expected u32)"},
    {"list_rejects_object", "{}", kList, "error: invalid type: map, expected a sequence"},
    {"list_rejects_number", "1", kList, "error: invalid type: integer `1`, expected a sequence"},
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ConvertsOrNamesTheMismatch) {
  const auto& c = GetParam();
  // The JSON is parsed here and not in the table, so each row shows the exact text, such as 1e3,
  // that the parser has to classify.
  const auto result = c.convert(Json::parse(c.json));
  // Either outcome becomes one text, so a conversion that wrongly succeeds is reported with the
  // value it gave.
  EXPECT_EQ(result.ok() ? result.value() : result.error(), c.expected);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(WireTypes, Conversion, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArgumentErrors, HaveTheExactFrames) {
  // The reason from missing_key_reason is placed behind the frame that names the argument and the
  // command, so the command name appears twice in the full message.
  EXPECT_EQ(argument_error("read_file", "path", missing_key_reason("read_file", "path")),
            "invalid args `path` for command `read_file`: command read_file missing required key path");
  EXPECT_EQ(channel_error("nope"), "invalid channel value `nope`, expected a string in the `__CHANNEL__:ID` format");
}

}  // namespace
}  // namespace app_lib::args
