/*
 * Turns the text of a release manifest into a Release, stopping at the first member that is
 * missing or malformed. The JSON is parsed once, and members are then looked up as pointers into
 * that tree, which moves into the result at the very end. Version, platform entry, address and
 * signature are required, while notes and date may be absent or null. The date and address checks
 * work on plain text and stand on their own.
 */
#include "updater/manifest.hpp"

#include <cctype>

namespace app_lib::updater {
namespace {

// Reads exactly `count` digits at `at` and checks the value against an inclusive range; text that
// ends too early fails rather than being read past its end. With the range 1 to 12, "07" passes
// and "13" or "7-" does not.
bool digits_in_range(std::string_view text, std::size_t at, std::size_t count, int low, int high) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
  }
  return value >= low && value <= high;
}

// The pointer refers into `object` and is valid while that lives. A member that is present but
// null yields a pointer to a null value, not nullptr, so callers test for the two separately.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

Error manifest_error(std::string_view what) { return Error{"the release manifest " + std::string(what)}; }

}  // namespace

bool is_rfc3339(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() < 20) return false;
  // Second 60 is allowed because RFC 3339 permits leap seconds.
  if (!digits_in_range(text, 0, 4, 0, 9999) || text[4] != '-' || !digits_in_range(text, 5, 2, 1, 12) ||
      text[7] != '-' || !digits_in_range(text, 8, 2, 1, 31) || (text[10] != 'T' && text[10] != 't') ||
      !digits_in_range(text, 11, 2, 0, 23) || text[13] != ':' || !digits_in_range(text, 14, 2, 0, 59) ||
      text[16] != ':' || !digits_in_range(text, 17, 2, 0, 60))
    return false;
  // The 20-character minimum guarantees that index 19 exists. For "2024-05-01T10:20:30.5+02:00"
  // the dot is at 19, the digit run ends at 21, and the six characters "+02:00" remain as the
  // zone.
  std::size_t at = 19;
  if (text[at] == '.') {
    const std::size_t start = ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == start) return false;
  }
  const std::string_view zone = text.substr(at);
  if (zone == "Z" || zone == "z") return true;
  return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && digits_in_range(zone, 1, 2, 0, 23) &&
         zone[3] == ':' && digits_in_range(zone, 4, 2, 0, 59);
}

bool is_https_url(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  const char first = url[kScheme.size()];
  return first != '/' && first != '?' && first != '#';
}

Result<Release> parse_manifest(std::string_view text, std::string_view platform) {
  // With exceptions turned off, a syntax error comes back as a discarded value instead of being
  // thrown.
  Json raw = Json::parse(text, nullptr, false);
  if (raw.is_discarded() || !raw.is_object()) return manifest_error("is not a JSON object");
  Release release;
  const Json* version = member(raw, "version");
  if (!version || !version->is_string()) return manifest_error("has no version");
  release.version = version->get<std::string>();
  auto parsed = parse_version(release.version);
  if (!parsed) return manifest_error("has an invalid version: " + release.version);
  release.parsed = std::move(*parsed);
  if (const Json* notes = member(raw, "notes"); notes && !notes->is_null()) {
    if (!notes->is_string()) return manifest_error("has notes that are not text");
    release.notes = notes->get<std::string>();
  }
  if (const Json* date = member(raw, "pub_date"); date && !date->is_null()) {
    if (!date->is_string() || !is_rfc3339(date->get_ref<const std::string&>()))
      return manifest_error("has an invalid pub_date");
    release.pub_date = date->get<std::string>();
  }
  const Json* platforms = member(raw, "platforms");
  if (!platforms || !platforms->is_object()) return manifest_error("has no platforms");
  const Json* entry = member(*platforms, std::string(platform).c_str());
  if (!entry || !entry->is_object()) return manifest_error("offers nothing for " + std::string(platform));
  const Json* url = member(*entry, "url");
  if (!url || !url->is_string()) return manifest_error("has no package address");
  release.url = url->get<std::string>();
  if (!is_https_url(release.url)) return manifest_error("gives a package address that is not https");
  const Json* signature = member(*entry, "signature");
  if (!signature || !signature->is_string() || signature->get_ref<const std::string&>().empty())
    return manifest_error("has no package signature");
  release.signature = signature->get<std::string>();
  // Moved last, since the member pointers used above point into `raw`.
  release.raw = std::move(raw);
  return release;
}

}  // namespace app_lib::updater
