// Replacement templates of regular-expression replaces.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app_lib::ruvo {

// Answers the text of a group by its name or its number written in digits ("0" is the whole
// match), or nothing for a group that does not exist or did not take part in the match.
using GroupLookup = std::function<std::optional<std::string_view>(std::string_view name_or_number)>;

// Appends the expansion of `replacement` to `out`: "$$" is one "$"; "$" and the longest run of
// ASCII letters, digits and "_" is that group; "${…}" is the group named or numbered between the
// braces; any other "$" stays literal. A missing group expands to nothing.
void expand_template(std::string_view replacement, const GroupLookup& group, std::string& out);

}  // namespace app_lib::ruvo
