// What makes a downloaded package acceptable: a signature by the configured key whose trusted comment
// names the version the manifest offers, so that an older signed package cannot pass for a newer one.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/result.hpp"
#include "updater/minisign.hpp"

namespace app_lib::updater {

inline constexpr std::uint64_t kManifestLimit = 1u << 20;          // 1 MiB
inline constexpr std::uint64_t kPackageLimit = 256u << 20;         // 256 MiB downloaded
inline constexpr std::uint64_t kExecutableLimit = 512u << 20;      // 512 MiB unpacked

// Checks `package` against the signature file's text and the offered version.
Status verify_package(const PublicKey& key, std::string_view signature_text, std::string_view offered_version,
                      std::string_view package);

}  // namespace app_lib::updater
