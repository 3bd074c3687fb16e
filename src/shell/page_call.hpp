// Runs a function in the page with one string argument: how the shell hands the page its messages and
// the menu its editor commands, never splicing a value into script source.
#pragma once

#include <webkit2/webkit2.h>

namespace app_lib::shell {

// Runs `body` as an async function in the page, with `value` bound to the parameter `name`; `done`
// gets `data` when it has run (finish it with webkit_web_view_call_async_javascript_function_finish).
void call_page_function(WebKitWebView* view, const char* body, const char* name, const char* value,
                        GAsyncReadyCallback done, gpointer data);

}  // namespace app_lib::shell
