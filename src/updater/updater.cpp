/*
 * Runs an update in two separate calls: one fetches the manifest and compares versions, the other
 * takes the chosen release through download, verification, unpacking and installation. Each step
 * starts after the previous one has succeeded, and the first error is handed back to the caller.
 * The package stays in memory until install_executable receives the unpacked bytes.
 */
#include "updater/updater.hpp"

#include "updater/fetch.hpp"
#include "updater/install.hpp"
#include "updater/package.hpp"
#include "updater/verify.hpp"

namespace app_lib::updater {
namespace {

constexpr long kManifestTimeoutSeconds = 30;

}  // namespace

Result<std::optional<Release>> check_for_update(const UpdaterSettings& settings, const std::atomic<bool>* cancel) {
  const auto current = parse_version(settings.current_version);
  if (!current) return Error{"the running version is not a semantic version: " + settings.current_version};
  FetchOptions options;
  options.max_bytes = kManifestLimit;
  options.total_timeout_seconds = kManifestTimeoutSeconds;
  options.ca_file = settings.ca_file;
  options.cancel = cancel;
  auto text = fetch(settings.endpoint, options);
  if (!text) return std::move(text).take_error();
  auto release = parse_manifest(text.value());
  if (!release) return std::move(release).take_error();
  // An equal or older offer is a success with no release, not an error: running 1.4.0, an offer of
  // 1.4.0 or 1.4.0-rc.1 gives none.
  if (compare_versions(release.value().parsed, *current) <= 0) return std::optional<Release>();
  return std::optional<Release>(std::move(release).value());
}

Status download_and_install(const UpdaterSettings& settings, const Release& release, const DownloadEvents& events,
                            const std::atomic<bool>* cancel) {
  if (auto status = check_install_folder(settings.executable); !status) return status;
  // Reading the key before the download makes a malformed one fail without any transfer.
  auto key = parse_public_key(settings.pubkey);
  if (!key) return std::move(key).take_error();
  FetchOptions options;
  options.max_bytes = kPackageLimit;
  options.ca_file = settings.ca_file;
  // Cancelling is left to fetch; the steps after it in this function do not look at the flag.
  options.cancel = cancel;
  options.on_start = events.started;
  options.on_chunk = events.progress;
  auto package = fetch(release.url, options);
  if (!package) return std::move(package).take_error();
  // Calling an empty std::function throws, hence the test.
  if (events.finished) events.finished();
  // The signature covers the package as downloaded, so it is checked before the bytes reach the
  // archive reader.
  if (auto status = verify_package(key.value(), release.signature, release.version, package.value()); !status)
    return status;
  auto executable = unpack_executable(package.value(), kExecutableLimit);
  if (!executable) return std::move(executable).take_error();
  return install_executable(settings.executable, executable.value());
}

}  // namespace app_lib::updater
