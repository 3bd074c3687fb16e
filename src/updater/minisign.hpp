// minisign signatures, verified with libsodium: Ed25519 over the BLAKE2b-512 hash of the file ("ED")
// or, in the legacy form, over the file itself ("Ed"), plus the global signature that binds the
// trusted comment to the file's signature.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace app_lib::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED"; false for the legacy "Ed"
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// The largest file a legacy (not prehashed) signature is checked over.
inline constexpr std::size_t kLegacyMessageLimit = 64u * 1024u * 1024u;

// Reads a public key given as the key file's text, as the base64 of that text (the configured
// form), or as its bare key line.
Result<PublicKey> parse_public_key(std::string_view text);

// Reads the four lines of a signature file.
Result<Signature> parse_signature(std::string_view text);

// Checks `signature` over `message` with `key`: key ids equal, the file signature, then the global one.
Status verify_signature(const PublicKey& key, const Signature& signature, std::string_view message);

// The value of the tab-separated field `name:` in a trusted comment, or empty when it has none.
std::string trusted_comment_field(std::string_view comment, std::string_view name);

}  // namespace app_lib::updater
