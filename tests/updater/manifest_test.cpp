/*
 * Covers reading a release manifest from JSON and the two format checks for dates and addresses.
 * One complete document proves that each field arrives, a minimal one shows the defaults, and a
 * table of broken ones fixes the exact error texts. Changing a message in the parser therefore
 * means changing its row here.
 */
#include "updater/manifest.hpp"

#include <gtest/gtest.h>

namespace app_lib::updater {
namespace {

// In this raw string the \n inside the notes is a JSON escape, which the parser turns into a line
// break; the test below expects the converted text.
constexpr const char* kGood = R"({
  "version": "1.2.0",
  "notes": "Faster search.\nNew theme.",
  "pub_date": "2026-11-02T09:30:00Z",
  "platforms": {
    "linux-x86_64": {"url": "https://releases.example.test/ruvo-1.2.0.tar.gz", "signature": "untrusted comment: x"}
  }
})";

TEST(Manifest, ReadsEveryMember) {
  const auto release = parse_manifest(kGood);
  ASSERT_TRUE(release.ok()) << release.error();
  EXPECT_EQ(release.value().version, "1.2.0");
  EXPECT_EQ(release.value().notes, "Faster search.\nNew theme.");
  EXPECT_EQ(release.value().pub_date, "2026-11-02T09:30:00Z");
  EXPECT_EQ(release.value().url, "https://releases.example.test/ruvo-1.2.0.tar.gz");
  EXPECT_EQ(release.value().signature, "untrusted comment: x");
  // `raw` keeps the parsed document itself, including the platforms object from which url and
  // signature were taken.
  EXPECT_EQ(release.value().raw["platforms"].size(), 1u);
}

// The two absent members are reported differently: notes become an empty string, while pub_date
// stays without a value.
TEST(Manifest, OptionalNotesAndDate) {
  const auto release = parse_manifest(
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h/p","signature":"s"}}})");
  ASSERT_TRUE(release.ok()) << release.error();
  EXPECT_EQ(release.value().notes, "");
  EXPECT_FALSE(release.value().pub_date.has_value());
}

// Some rows also fix the order of the checks. Those with a missing or bad version, or notes that
// are not text, have empty platforms too, yet the error must name the earlier problem. "1.2" is
// refused because a version needs three numbers.
TEST(Manifest, RefusesWhatTheUpdaterCannotUse) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"not JSON", "{", "the release manifest is not a JSON object"},
      {"a list", "[]", "the release manifest is not a JSON object"},
      {"no version", R"({"platforms":{}})", "the release manifest has no version"},
      {"bad version", R"({"version":"1.2","platforms":{}})", "the release manifest has an invalid version: 1.2"},
      {"notes not text", R"({"version":"1.2.0","notes":5,"platforms":{}})",
       "the release manifest has notes that are not text"},
      {"bad date", R"({"version":"1.2.0","pub_date":"2 November","platforms":{}})",
       "the release manifest has an invalid pub_date"},
      {"no platforms", R"({"version":"1.2.0"})", "the release manifest has no platforms"},
      {"other platform", R"({"version":"1.2.0","platforms":{"darwin-aarch64":{"url":"https://h/p","signature":"s"}}})",
       "the release manifest offers nothing for linux-x86_64"},
      {"http package", R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"http://h/p","signature":"s"}}})",
       "the release manifest gives a package address that is not https"},
      {"no signature", R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"https://h/p"}}})",
       "the release manifest has no package signature"},
  };
  for (const auto& c : cases) {
    const auto release = parse_manifest(c.text);
    // Stops before error() is read from a result that holds a release.
    ASSERT_FALSE(release.ok()) << c.name;
    EXPECT_EQ(release.error(), c.error) << c.name;
  }
}

// The valid rows allow lowercase t and z, a fraction and a numeric offset. The refused ones lack a
// zone, use month 13 or hour 24, put a space for the T, have a dot without digits, or leave the
// colon out of the offset.
TEST(Manifest, Rfc3339Dates) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2026-11-02T09:30:00Z", true},   {"2026-11-02t09:30:00.123z", true}, {"2026-11-02T09:30:00+09:00", true},
      {"2026-11-02T09:30:00-05:30", true}, {"2026-11-02T09:30:00", false}, {"2026-13-02T09:30:00Z", false},
      {"2026-11-02 09:30:00Z", false},  {"2026-11-02T24:00:00Z", false},   {"2026-11-02T09:30:00.Z", false},
      {"2026-11-02T09:30:00+0900", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_rfc3339(c.text), c.valid) << c.text;
}

TEST(Manifest, HttpsAddresses) {
  EXPECT_TRUE(is_https_url("https://127.0.0.1:8443/latest.json"));
  // The scheme is compared without regard to case.
  EXPECT_TRUE(is_https_url("HTTPS://host/p"));
  EXPECT_FALSE(is_https_url("http://host/p"));
  EXPECT_FALSE(is_https_url("file:///etc/passwd"));
  // This address and the next have the right scheme but no host: one ends after the slashes, the
  // other goes straight to a path.
  EXPECT_FALSE(is_https_url("https://"));
  EXPECT_FALSE(is_https_url("https:///path"));
}

}  // namespace
}  // namespace app_lib::updater
