/*
 * Keeps the engine options in one constant table and copies them into the environment.
 */
#include "shell/script_engine.hpp"

#include <glib.h>

#include <array>
#include <string>

namespace app_lib::shell {
namespace {

constexpr std::array kOptions = {
    ScriptEngineOption{"JSC_thresholdForOptimizeAfterWarmUp", "60000"},
};

}  // namespace

std::span<const ScriptEngineOption> script_engine_options() { return kOptions; }

void tune_script_engine() {
  for (const auto& option : kOptions) {
    // g_setenv needs null-terminated text, which a string_view does not promise, hence the copies.
    g_setenv(std::string(option.variable).c_str(), std::string(option.value).c_str(), FALSE);
  }
}

}  // namespace app_lib::shell
