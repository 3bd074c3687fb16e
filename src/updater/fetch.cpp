/*
 * Downloads one https address into memory through a libcurl easy handle made for that call.
 * curl_easy_perform() blocks, calling on_data() for arriving bytes and on_progress() for
 * cancellation, both on the calling thread. They share a Transfer on fetch()'s stack, which holds
 * the body and what the callbacks noted. After the transfer, fetch() turns those notes and curl's
 * result code into the body or an error text.
 */
#include "updater/fetch.hpp"

#include <curl/curl.h>

#include <memory>

#include "updater/manifest.hpp"

namespace app_lib::updater {
namespace {

constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutSeconds = 20;
constexpr long kStallSeconds = 30;  // less than one byte a second for this long ends the transfer

struct Transfer {
  const FetchOptions* options;
  CURL* handle;
  std::string body;
  bool started = false;
  bool too_large = false;
};

// Runs its work once however often it is called: from each chunk, and from fetch() at the end for
// a body that had none. curl gives -1 for an unknown length, passed on as none.
void start(Transfer& transfer) {
  if (transfer.started) return;
  transfer.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (transfer.options->on_start)
    transfer.options->on_start(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                           : std::nullopt);
}

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  start(transfer);
  // Tested before appending, so the body never exceeds the cap. With a cap of 100 and 90 bytes
  // held, a chunk of 10 fits and one of 11 ends the transfer.
  if (transfer.body.size() + bytes > transfer.options->max_bytes) {
    transfer.too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer.body.append(data, bytes);
  if (transfer.options->on_chunk) transfer.options->on_chunk(bytes);
  return bytes;
}

// A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK. Without a cancel flag the
// transfer runs on.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& transfer = *static_cast<Transfer*>(user);
  return transfer.options->cancel && transfer.options->cancel->load() ? 1 : 0;
}

struct CurlFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

bool curl_ready() {
  // A function-local static is initialised once, even with several threads calling, and a failure
  // is remembered for later calls.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

Result<std::string> fetch(const std::string& url, const FetchOptions& options) {
  if (!is_https_url(url)) return Error{"only https addresses are fetched: " + url};
  if (!curl_ready()) return Error{"the network library could not be started"};
  std::unique_ptr<CURL, CurlFree> handle(curl_easy_init());
  if (!handle) return Error{"the network library could not be started"};
  CURL* curl = handle.get();
  Transfer transfer{&options, curl, {}};
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
  // Keeps curl from using signals for its time-outs, which matters in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  if (options.total_timeout_seconds > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.total_timeout_seconds);
  // Lets curl refuse an announced length over the cap before the body arrives; a server that
  // announces none is caught by on_data().
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  // Without this the page sent with a 404 would be returned as a successful body.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Ruvo updater");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // curl calls the progress function only with this switched off, so cancelling depends on it.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(curl);
  // Comes before the general failure case, because stopping from on_data() would otherwise read as
  // a plain write error.
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) return Error{"the download is larger than allowed"};
  if (code == CURLE_ABORTED_BY_CALLBACK) return Error{"the download was cancelled"};
  if (code != CURLE_OK) {
    // curl does not fill the buffer for every error; the general text for the code stands in then.
    const std::string detail = error_text[0] ? error_text : curl_easy_strerror(code);
    return Error{"the download failed: " + detail};
  }
  start(transfer);
  return std::move(transfer.body);
}

}  // namespace app_lib::updater
