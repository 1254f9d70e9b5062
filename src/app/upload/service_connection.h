#pragma once
// The results service over HTTPS with libcurl: the connectivity probe, the
// host lookup and one POST. The peer's certificate and host name are always
// verified; there is no way to turn that off. Nothing here logs a request
// body (the token request carries the API key).
//
// The failures the upload reports, by where they happen:
//   library start-up (curl_global_init)                   -> S0
//   host lookup (getaddrinfo)                              -> S1
//   handle (curl_easy_init)                                -> S2 / S6
//   "connection": the host, port and path of the address   -> S3 / S7
//     (a host text that is not a plain host name fails here)
//   request set-up (method, headers, body, TLS options)    -> S4 / S8
//   send: connecting, the TLS handshake and certificate    -> S5 / S9
//     check, sending, waiting and reading (refused, time-out, untrusted)
// The answer is read once, at most 1000 bytes of it; a HTTP error status is
// not a failure here: the service's text says how the request went.

#include <string>

namespace app {
namespace upload {

// Where and how to reach the service (settings of the installation).
struct ServiceAddress {
  std::string host;           // plain host name, no scheme, port or path
  long port = 443;
  std::string ca_file;        // empty: the system's trusted certificates
  long connect_timeout_ms = 30000;
  long timeout_ms = 120000;   // the whole request
};

constexpr const char* kUploadPath = "/results/upload/upload.php";
constexpr size_t kMaxResponseBytes = 1000;

enum class PostStage { kDone, kHandle, kConnection, kRequest, kSend };

struct PostResult {
  PostStage stage = PostStage::kDone;
  long error = 0;          // libcurl's code of the failing call
  std::string error_text;  // libcurl's explanation, for the log
  std::string response;    // at most kMaxResponseBytes
};

// Starts the library once per process; false when it cannot.
bool StartLibrary(long* error);

// Whether a connection to `address` (a URL) can be made now, within the
// service's connect time-out (an https address is verified as the service).
bool ProbeConnection(const std::string& address, const ServiceAddress& service);

// Whether `host` resolves; `error` receives the resolver's code.
bool ResolveHost(const std::string& host, int* error);

// POSTs `body` with the one header "Content-Type: `content_type`" to
// kUploadPath of the service, over TLS, HTTP/1.1, agent "WinSock".
PostResult Post(const ServiceAddress& service, const std::string& content_type, const std::string& body);

}  // namespace upload
}  // namespace app
