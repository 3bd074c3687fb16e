/*
 * Holds the page's side of the bridge as one JavaScript string. Calls leave the page as fetch
 * requests, while messages come back through __deliver, which finds the receiving function by id
 * in a map private to the script.
 */
#include "shell/bridge_script.hpp"

namespace app_lib::shell {

// The pointer is to a string literal: it stays valid for the whole run and must not be freed.
const char* bridge_script() {
  // Ids count up from 1 and are not reused within a page, so a late message for a freed id is
  // dropped. unregisterCallback takes an id or a handle: "__CHANNEL__:7" is cut after the colon to
  // 7. A once entry leaves the map before its function runs, and an exception is only logged, so
  // the rest of the batch still arrives.
  return R"JS((() => {
  'use strict';
  if (window.__RUVO_BRIDGE__ || window.top !== window || location.origin !== 'ruvo-app://localhost') return;
  const base = 'ruvo-app://localhost/__ipc/';
  const callbacks = new Map();
  let nextId = 1;
  const transformCallback = (fn, once = false) => {
    const id = nextId++;
    callbacks.set(id, { fn, once: !!once });
    return id;
  };
  const channel = (onmessage) => '__CHANNEL__:' + transformCallback(onmessage);
  // Frees a callback, or a channel by its handle, once nothing will send to it any more.
  const unregisterCallback = (id) => {
    callbacks.delete(typeof id === 'string' ? Number(id.slice(id.indexOf(':') + 1)) : id);
  };
  const invoke = async (cmd, args = {}) => {
    const response = await fetch(base + encodeURIComponent(cmd), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args ?? {}),
    });
    if (response.status !== 200) throw await response.text();
    const type = response.headers.get('Content-Type') || '';
    if (type.startsWith('application/octet-stream')) return response.arrayBuffer();
    return response.json();
  };
  const deliver = (batchText) => {
    for (const [id, message] of JSON.parse(batchText)) {
      const entry = callbacks.get(id);
      if (!entry) continue;
      if (entry.once) callbacks.delete(id);
      try { entry.fn(message); } catch (error) { console.error(error); }
    }
  };
  Object.defineProperty(window, '__RUVO_BRIDGE__', {
    value: Object.freeze({ invoke, transformCallback, channel, unregisterCallback, __deliver: deliver }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";
}

}  // namespace app_lib::shell
