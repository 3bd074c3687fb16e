// The JSON that the shell's own files hold (the stores, the window state), read from disk with a bound
// on its nesting, so that no damaged file can take the stack of whatever copies, writes or frees it.
#pragma once

#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace app_lib::shell {

// Deeper than any value the shell or the page keeps in its files.
inline constexpr int kStoredJsonDepthLimit = 64;

// The JSON object that `text` holds; an empty object when the text is not JSON, holds no object or
// nests deeper than `kStoredJsonDepthLimit` levels anywhere. Nothing deeper than the limit is ever
// built.
Json stored_json_object(std::string_view text);

// The JSON object a kept file holds, as `stored_json_object` reads its text; an empty object when
// there is no file. A file that is there but cannot be read (a folder, a FIFO or a device in its place
// included) answers an error, `what` and the system's text, and is to be neither used nor written over.
Result<Json> read_stored_json_object(const std::string& file, std::string_view what);

}  // namespace app_lib::shell
