// The update itself, as blocking steps for a thread of the caller's: look for a newer release, then
// download, verify and install it. Nothing is written before the package has passed every check.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "updater/manifest.hpp"

namespace app_lib::updater {

struct UpdaterSettings {
  std::string endpoint;         // the release manifest's https address
  std::string pubkey;           // the minisign public key, in any form parse_public_key reads
  std::string ca_file;          // empty: the system's trust store
  std::string current_version;  // the running version
  std::string executable;       // the running executable's real path, replaced by an install
};

// The release the manifest offers when it is newer than the running version, otherwise none.
Result<std::optional<Release>> check_for_update(const UpdaterSettings& settings,
                                                const std::atomic<bool>* cancel = nullptr);

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> progress;
  std::function<void()> finished;  // the whole package has arrived; checking and installing follow
};

// Fails at once when the executable's folder cannot be written; then downloads the package under its
// size cap, verifies its signature and trusted comment, unpacks the executable and installs it.
Status download_and_install(const UpdaterSettings& settings, const Release& release, const DownloadEvents& events,
                            const std::atomic<bool>* cancel = nullptr);

}  // namespace app_lib::updater
