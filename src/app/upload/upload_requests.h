#pragma once
// The texts of the two requests the results service takes, and the reading
// of its answers. Pure functions of their arguments.

#include <string>

namespace app {
namespace upload {

// The multipart boundary the service has always been sent.
constexpr const char* kBoundary = "1ab997efff76fe66$";
constexpr const char* kTokenContentType = "application/x-www-form-urlencoded";
// "multipart/form-data; boundary=" and the boundary.
std::string UploadContentType();

// The submitter's details from the submit form, as UTF-8.
struct Submitter {
  std::string name;
  std::string company;
  std::string email;
  std::string notes;
};

// Standard Base64 with "=" padding, on one line.
std::string Base64(const std::string& bytes);

// "api_key=<key>&filesize=<length of the Base64 text>".
std::string TokenRequestBody(const std::string& api_key, size_t base64_length);

// The form with the fields token, username, company, email, notes and the
// Base64 PDF, each part opened by "--" and the boundary, closed by the final
// boundary and one more CRLF.
std::string UploadRequestBody(const std::string& token, const Submitter& submitter, const std::string& pdf_base64);

// The text between the first `open` and the next `close` after it; empty
// when either is missing.
std::string TextBetween(const std::string& text, const std::string& open, const std::string& close);

// What the service answers in both responses.
bool HasStatusOk(const std::string& response);
bool HasStatusFail(const std::string& response);
std::string ServiceMessage(const std::string& response);
std::string Token(const std::string& response);

}  // namespace upload
}  // namespace app
