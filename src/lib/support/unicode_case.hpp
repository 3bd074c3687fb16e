// Locale-independent Unicode case: the lower-casing key used for name order, and the classes of
// characters that simple case folding makes equal.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace app_lib::support {

// The full Unicode lower-case mapping of well-formed UTF-8 text (context-sensitive Final_Sigma
// included), the same whatever the process locale is.
std::string to_lower(std::string_view text);

// The characters that simple case folding makes equal to `c`, `c` itself included, ascending: k, K
// and the Kelvin sign; s, S and the long s; µ, μ and Μ. Empty when `c` has no other case form.
std::span<const char32_t> simple_case_class(char32_t c);

// Every class of `simple_case_class`, each once, in ascending order of its first member.
std::span<const std::span<const char32_t>> simple_case_classes();

}  // namespace app_lib::support
