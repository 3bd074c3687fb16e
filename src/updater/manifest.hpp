// The release manifest (`latest.json`): the newest version, its notes and date, and per platform the
// package's address and the text of its minisign signature.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "updater/machine.hpp"
#include "updater/version.hpp"

namespace app_lib::updater {

struct Release {
  std::string version;  // as the manifest writes it
  Version parsed;
  std::string notes;                    // empty when the manifest gives none
  std::optional<std::string> pub_date;  // RFC 3339, when given
  std::string url;                      // https
  std::string signature;                // the minisign signature file's text
  Json raw;                             // the whole manifest
};

// Reads a manifest; every missing or malformed member the updater needs is an error. Of `platforms`
// only this build's machine's entry counts.
Result<Release> parse_manifest(std::string_view text, std::string_view platform = platform_key());

// "YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)", with the ranges of each field checked.
bool is_rfc3339(std::string_view text);

// Only https addresses with a host are fetched, the manifest's and the package's alike.
bool is_https_url(std::string_view url);

}  // namespace app_lib::updater
