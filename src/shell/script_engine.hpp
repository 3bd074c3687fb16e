// The options the shell gives the page's script engine. The web view's processes read the engine's
// options from their environment, which they take from this process when they start.
//
// The page's start runs much code a few thousand times and then no more: the UI framework starting, the
// code editor's library building its services and its first view. At the engine's own threshold (1,000
// executions of a function after it warmed up) its optimising compiler compiles that code on its threads,
// mostly after the code has done its work. At 60,000 it still compiles what stays hot (a long document's
// parsing, the editor's work per key): a 4 KiB document's start spent 0.7 CPU-s in those threads before
// and 0.3 after, a 1 MiB document's 3.0-3.5 and 1.5 (the page's own thread 0.7 more), a key no more.
#pragma once

#include <span>
#include <string_view>

namespace app_lib::shell {

struct ScriptEngineOption {
  std::string_view variable;  // the engine's environment name for it
  std::string_view value;
};

// The options, in the order they are set.
std::span<const ScriptEngineOption> script_engine_options();

// Sets each option in this process's environment, before any web process starts; a value already set
// (the user's own) is kept.
void tune_script_engine();

}  // namespace app_lib::shell
