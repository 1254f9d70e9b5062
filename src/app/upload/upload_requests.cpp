/*
 * Builds the bodies of the token request and the multipart upload, and picks single values out of
 * the service's answers by plain text search. The PDF goes through Base64 first, because the token
 * request announces the length of that encoded text and UploadRequestBody then carries the same
 * text. The token read from the first answer becomes the first field of the second request.
 * Nothing is kept between calls.
 */
#include "app/upload/upload_requests.h"

#include <openssl/evp.h>

#include <vector>

namespace app {
namespace upload {
namespace {

constexpr const char* kCrlf = "\r\n";

void AppendField(std::string* body, const char* name, const std::string& value) {
  *body += std::string("--") + kBoundary + kCrlf;
  *body += std::string("Content-Disposition: form-data; name=\"") + name + "\"" + kCrlf + kCrlf;
  *body += value + kCrlf;
}

}  // namespace

std::string UploadContentType() { return std::string("multipart/form-data; boundary=") + kBoundary; }

std::string Base64(const std::string& bytes) {
  // An empty input returns here, so the encoder below gets at least one byte.
  if (bytes.empty()) return {};
  // EVP_EncodeBlock writes no line breaks, 4 characters per 3 bytes, and a
  // terminating NUL.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  // The returned length leaves out the terminating NUL: 5 bytes need a buffer of 4 * ((5 + 2) / 3)
  // + 1 = 9, and the result is 8 characters long.
  const int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(length));
}

std::string TokenRequestBody(const std::string& api_key, size_t base64_length) {
  return "api_key=" + api_key + "&filesize=" + std::to_string(base64_length);
}

std::string UploadRequestBody(const std::string& token, const Submitter& submitter, const std::string& pdf_base64) {
  std::string body;
  // The extra 1024 bytes are room for the boundaries, part headers and short fields; longer notes
  // just make the string grow.
  body.reserve(pdf_base64.size() + 1024);
  AppendField(&body, "token", token);
  AppendField(&body, "username", submitter.name);
  AppendField(&body, "company", submitter.company);
  AppendField(&body, "email", submitter.email);
  AppendField(&body, "notes", submitter.notes);
  body += std::string("--") + kBoundary + kCrlf;
  body += std::string("Content-Disposition: form-data; name=\"pdf\"") + kCrlf;
  body += std::string("Content-Transfer-Encoding: base64") + kCrlf + kCrlf;
  body += pdf_base64 + kCrlf;
  body += std::string("--") + kBoundary + "--" + kCrlf + kCrlf;
  return body;
}

std::string TextBetween(const std::string& text, const std::string& open, const std::string& close) {
  // With "<token>ab</token>" the opening text is found at 0, the value starts at 7 and the closing
  // text is found at 9, which gives "ab". An element with nothing in it gives the same empty
  // result as a missing one.
  const size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const size_t from = start + open.size();
  const size_t end = text.find(close, from);
  if (end == std::string::npos) return {};
  return text.substr(from, end - from);
}

bool HasStatusOk(const std::string& response) { return response.find("status=\"ok\"") != std::string::npos; }
bool HasStatusFail(const std::string& response) { return response.find("status=\"fail\"") != std::string::npos; }
std::string ServiceMessage(const std::string& response) { return TextBetween(response, "<statusmsg>", "</statusmsg>"); }
std::string Token(const std::string& response) { return TextBetween(response, "<token>", "</token>"); }

}  // namespace upload
}  // namespace app
