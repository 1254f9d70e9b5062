#pragma once
// Certificates for the upload's HTTPS tests, made with the openssl tool: a
// CA of the test's own and a certificate for "localhost" that it signed.
// Tests name the CA file in the upload's settings, so that they never lean
// on the host's CA bundle (a minimal machine has none).

#include <string>

namespace testing_support {

struct TestCertificates {
  std::string ca;    // the CA's certificate (PEM)
  std::string cert;  // the server's certificate for localhost, signed by the CA
  std::string key;   // the server's private key
};

// Makes the files as `folder`/`name`-ca.pem, `name`.pem and `name`.key. False,
// with openssl's own words in `*errors`, when a step failed.
bool MakeTestCertificates(const std::string& folder, const std::string& name, TestCertificates* out,
                          std::string* errors);

}  // namespace testing_support
