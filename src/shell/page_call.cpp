#include "shell/page_call.hpp"

namespace app_lib::shell {

void call_page_function(WebKitWebView* view, const char* body, const char* name, const char* value,
                        GAsyncReadyCallback done, gpointer data) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", name, g_variant_new_string(value));
  // The web view only reads the arguments and never takes over their floating reference: sunk here and
  // dropped after the call, or every call keeps its arguments (a terminal printing 200 MB kept them all).
  GVariant* arguments = g_variant_ref_sink(g_variant_builder_end(&builder));
  webkit_web_view_call_async_javascript_function(view, body, -1, arguments, nullptr, nullptr, nullptr, done, data);
  g_variant_unref(arguments);
}

}  // namespace app_lib::shell
