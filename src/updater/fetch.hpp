// Fetching over https with libcurl: https only (redirects included, a few at most), certificates and
// host names checked, time-outs, and a size cap enforced while the bytes arrive.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace app_lib::updater {

struct FetchOptions {
  std::uint64_t max_bytes = 0;
  long total_timeout_seconds = 0;  // 0: no limit on the whole transfer (the stall limit still holds)
  std::string ca_file;             // empty: the system's trust store
  // Called once before the first chunk with the announced length, if any; then once per chunk.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  std::function<void(std::uint64_t)> on_chunk;
  const std::atomic<bool>* cancel = nullptr;  // set: the transfer stops with an error
};

// The body of `url`, or an error text (refused address, network, TLS, HTTP status, size, truncation).
Result<std::string> fetch(const std::string& url, const FetchOptions& options);

}  // namespace app_lib::updater
