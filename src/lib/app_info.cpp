/*
 * Answers the greeting and build-description commands; the preprocessor picks the system and
 * processor names, so they describe the target compiled for, and an x86_64 build run under
 * emulation on an aarch64 machine still reports x86_64.
 */
#include "lib/app_info.hpp"

#include "config/app_config.hpp"

namespace app_lib {
namespace {

constexpr const char* build_os() {
#if defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#else
  return "unknown";
#endif
}

constexpr const char* build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  // `__riscv` is defined for 32-bit targets too; the width test sends those to "unknown".
  return "riscv64";
#else
  return "unknown";
#endif
}

}  // namespace

AppInfo app_info() {
  return AppInfo{app_config::build::kPackageName, app_config::build::kVersion, build_os(), build_arch()};
}

Json to_json(const AppInfo& info) {
  Json json = Json::object();
  json["name"] = info.name;
  json["version"] = info.version;
  json["os"] = info.os;
  json["arch"] = info.arch;
  return json;
}

std::string greet(const std::string& name) { return "Hello, " + name + "! You've been greeted from Ruvo."; }

}  // namespace app_lib
