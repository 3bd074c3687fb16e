// The document-start script that installs the page's bridge object, window.__RUVO_BRIDGE__.
#pragma once

namespace app_lib::shell {

// invoke(cmd, args) → Promise (POST ruvo-app://localhost/__ipc/<encoded cmd>, JSON body; JSON, bytes as
// ArrayBuffer, or rejection with the bare error text), transformCallback(fn, once) → id,
// channel(onmessage) → "__CHANNEL__:<id>", and __deliver(batchText) through which native code hands
// over callback and channel messages, in order.
const char* bridge_script();

}  // namespace app_lib::shell
