/*
 * Reads minisign keys and signatures from text and checks a message against them with libsodium.
 * Both parsers split the text into lines, decode base64 to an exact length and cut the bytes at
 * fixed positions: two for the algorithm, eight for the key id, then the key or signature.
 * Verification takes the parsed structures and needs two signatures to hold, one over the file and
 * one over that signature joined with the trusted comment. The fields of that comment can then be
 * looked up by name.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "core/base64.hpp"

namespace app_lib::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The views point into `text`, which must outlive them. Blank lines are dropped at the end but
// kept in between, so positions still count: "a\r\n\nb\n\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Fixing the length here lets callers index and copy from the result without further bounds
// checks.
std::optional<std::vector<std::uint8_t>> decode_exact(std::string_view text, std::size_t size) {
  auto bytes = support::base64_decode(text);
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

bool sodium_ready() {
  // sodium_init returns 1 when the library is already initialized, so any non-negative result
  // counts as ready. The static runs it once and keeps the outcome, a failure included.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // Declared outside the branch because `text`, and later the line views, may point into it.
  std::string decoded;
  // A bare key line is 42 bytes, or 56 base64 characters, and so stays below this threshold.
  // Longer text without the comment marker is taken as the encoded key file; base64 itself can
  // never contain the marker's space or colon.
  if (text.find(kUntrusted) == std::string_view::npos && text.size() > 60) {
    const auto bytes = support::base64_decode(text);
    if (!bytes) return Error{"the update key is not valid base64"};
    decoded.assign(bytes->begin(), bytes->end());
    text = decoded;
  }
  const auto lines = lines_of(text);
  if (lines.empty()) return Error{"the update key is empty"};
  const std::string_view key_line = lines.size() >= 2 && lines[0].starts_with(kUntrusted) ? lines[1] : lines[0];
  const auto bytes = decode_exact(key_line, 42);
  if (!bytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return Error{"the update key is not a minisign public key"};
  PublicKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

Result<Signature> parse_signature(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return Error{"the update signature is not a minisign signature"};
  const auto bytes = decode_exact(lines[1], 74);
  const auto global = decode_exact(lines[3], 64);
  if (!bytes || !global) return Error{"the update signature is not a minisign signature"};
  Signature signature;
  if ((*bytes)[0] != 'E' || ((*bytes)[1] != 'D' && (*bytes)[1] != 'd'))
    return Error{"the update signature uses an unknown algorithm"};
  // Capital D marks a signature over the file's hash, small d one over the file itself;
  // verify_signature picks its branch from this flag.
  signature.prehashed = (*bytes)[1] == 'D';
  std::copy_n(bytes->begin() + 2, 8, signature.key_id.begin());
  std::copy_n(bytes->begin() + 10, 64, signature.signature.begin());
  // Kept exactly as it stands after the prefix, because the global signature covers these bytes.
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy_n(global->begin(), 64, signature.global_signature.begin());
  return signature;
}

Status verify_signature(const PublicKey& key, const Signature& signature, std::string_view message) {
  if (!sodium_ready()) return Error{"the signature library could not be started"};
  // Comparing ids first gives a wrong key its own message instead of a general mismatch.
  if (signature.key_id != key.key_id) return Error{"the update is signed with another key"};
  const auto* data = reinterpret_cast<const unsigned char*>(message.data());
  int verified = -1;
  if (signature.prehashed) {
    // BYTES_MAX is 64, the full BLAKE2b-512 length that the prehashed form signs.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data, message.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    if (message.size() > kLegacyMessageLimit) return Error{"the update is too large for its signature form"};
    verified = crypto_sign_verify_detached(signature.signature.data(), data, message.size(), key.key.data());
  }
  if (verified != 0) return Error{"the update's signature does not match"};
  // The signed data is the 64 signature bytes followed directly by the comment, so a 20-byte
  // comment makes 84 bytes.
  std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
    return Error{"the update's trusted comment does not match its signature"};
  return ok_status();
}

// The first matching field wins. The colon belongs to the prefix, so looking up "version" in
// "timestamp:1\tversion:1.2.3" gives "1.2.3", while a field "versions:2" would not match.
std::string trusted_comment_field(std::string_view comment, std::string_view name) {
  const std::string prefix = std::string(name) + ":";
  while (true) {
    const auto tab = comment.find('\t');
    const std::string_view field = comment.substr(0, tab);
    if (field.starts_with(prefix)) return std::string(field.substr(prefix.size()));
    if (tab == std::string_view::npos) return {};
    comment.remove_prefix(tab + 1);
  }
}

}  // namespace app_lib::updater
