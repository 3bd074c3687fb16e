// Whether ignoring case can change what a translated search pattern matches.
//
// Under simple case folding a character matches every member of its case class (k, K and the
// Kelvin sign). Ignoring case changes nothing when no character the pattern matches as itself has
// another case form, and when every class or escape holds the whole case class of each character it
// holds, or none of it: "." and "\d" qualify, "[a-z]" (the Kelvin sign) and "\p{Lu}" do not.
#pragma once

#include "ruvo/regex_dialect.hpp"

namespace app_lib::ruvo {

bool ignoring_case_changes_nothing(const TranslatedPattern& pattern);

// True when every character simple case folding makes equal to the ASCII character `c` is ASCII
// too (all letters but k and s, whose classes hold the Kelvin sign and the long s).
bool folds_within_ascii(char c);

}  // namespace app_lib::ruvo
