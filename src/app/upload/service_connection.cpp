#include "app/upload/service_connection.h"

#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <memory>

namespace app {
namespace upload {
namespace {

constexpr const char* kAgent = "WinSock";

struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

// Keeps the first kMaxResponseBytes of the answer and drops the rest: the
// service's answer is short, and the upload reads it once.
size_t KeepResponse(char* data, size_t size, size_t count, void* target) {
  std::string* response = static_cast<std::string*>(target);
  const size_t bytes = size * count;
  if (response->size() < kMaxResponseBytes) response->append(data, std::min(bytes, kMaxResponseBytes - response->size()));
  return bytes;
}

// A plain host name: letters, digits, dots, hyphens. Anything else (a scheme,
// a port, a path, user information, blanks) would change where the request
// goes.
bool IsPlainHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Options every connection of the upload shares: the peer is verified, no
// proxy from the host's environment is taken, and nothing waits forever.
bool SetTransportOptions(CURL* handle, const std::string& ca_file, long connect_timeout_ms) {
  bool ok = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_PROXY, "") == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms) == CURLE_OK;
  if (ok && !ca_file.empty()) ok = curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str()) == CURLE_OK;
  return ok;
}

}  // namespace

bool StartLibrary(long* error) {
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  *error = static_cast<long>(started);
  return started == CURLE_OK;
}

bool ProbeConnection(const std::string& address, const ServiceAddress& service) {
  EasyHandle handle(curl_easy_init());
  if (!handle) return false;
  if (curl_easy_setopt(handle.get(), CURLOPT_URL, address.c_str()) != CURLE_OK ||
      curl_easy_setopt(handle.get(), CURLOPT_CONNECT_ONLY, 1L) != CURLE_OK ||
      !SetTransportOptions(handle.get(), service.ca_file, service.connect_timeout_ms) ||
      curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, service.connect_timeout_ms) != CURLE_OK) {
    return false;
  }
  return curl_easy_perform(handle.get()) == CURLE_OK;
}

bool ResolveHost(const std::string& host, int* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  *error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (found) freeaddrinfo(found);
  return *error == 0;
}

PostResult Post(const ServiceAddress& service, const std::string& content_type, const std::string& body) {
  PostResult result;
  // Everything the handle points at is declared before it, so it outlives
  // the handle's clean-up.
  UrlHandle url(curl_url());
  HeaderList headers;
  char error_buffer[CURL_ERROR_SIZE] = {0};
  EasyHandle handle(curl_easy_init());
  if (!handle) {
    result.stage = PostStage::kHandle;
    return result;
  }
  CURL* curl = handle.get();

  // The address from its parts, never from pasted text.
  const std::string port = std::to_string(service.port);
  if (!url || !IsPlainHostName(service.host) || service.port <= 0 || service.port > 65535 ||
      curl_url_set(url.get(), CURLUPART_SCHEME, "https", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_HOST, service.host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PATH, kUploadPath, 0) != CURLUE_OK ||
      curl_easy_setopt(curl, CURLOPT_CURLU, url.get()) != CURLE_OK) {
    result.stage = PostStage::kConnection;
    return result;
  }

  // Only the content type is the program's own header; libcurl's "Accept"
  // and "Expect" are left out.
  for (const std::string& line : {"Content-Type: " + content_type, std::string("Accept:"), std::string("Expect:")}) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) {
      result.stage = PostStage::kRequest;
      return result;
    }
    headers.release();
    headers.reset(grown);
  }
  if (curl_easy_setopt(curl, CURLOPT_POST, 1L) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data()) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgent) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L) != CURLE_OK ||
      !SetTransportOptions(curl, service.ca_file, service.connect_timeout_ms) ||
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, service.timeout_ms) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &KeepResponse) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.response) != CURLE_OK) {
    result.stage = PostStage::kRequest;
    return result;
  }

  const CURLcode sent = curl_easy_perform(curl);
  if (sent != CURLE_OK) {
    result.stage = PostStage::kSend;
    result.error = static_cast<long>(sent);
    result.error_text = error_buffer[0] ? error_buffer : curl_easy_strerror(sent);
  }
  return result;
}

}  // namespace upload
}  // namespace app
