// The headless command runner: the command table and dispatcher behind a line protocol, no window.
//
// Input, one JSON object a line:  {"id":…,"cmd":"<name>","args":{…}}
// Output, one line per call:      {"id":…,"ok":<value>} | {"id":…,"bytes":"<base64>"} | {"id":…,"err":"…"}
// and one line per channel message: {"channel":N,"message":<json>}
// The runner's own {"cmd":"__sleep","args":{"ms":N}} waits while channel messages keep flowing.
// The calls run on the app's two lanes: searches and replaces one at a time beside every other
// call, which are answered in the order they came. `quit_app` stops the searches; it, or the end of
// input, waits for the calls read so far, ends every terminal session and watch, and the runner
// returns 0.
#pragma once

#include <istream>
#include <ostream>

namespace app_lib {

int run_invoke(std::istream& input, std::ostream& output);

}  // namespace app_lib
