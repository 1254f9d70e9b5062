/*
 * Runs the openssl tool up to three times, each step reading files the earlier ones left in the
 * folder: a self-signed CA, a server key with its signing request, then the signing. The first
 * failed step ends the chain, and `*out` is filled only after the last one succeeds.
 */
#include "support/test_certificates.h"

#include <vector>

#include "support/process.h"
#include "support/test_environment.h"

namespace testing_support {
namespace {

// `*errors` is written only on a non-zero exit, so a success leaves its old text.
bool Openssl(const std::vector<std::string>& args, std::string* errors) {
  std::vector<std::string> argv = {"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProcessResult result = RunProcess(argv);
  if (result.exit_code != 0) *errors = result.errors;
  return result.exit_code == 0;
}

}  // namespace

bool MakeTestCertificates(const std::string& folder, const std::string& name, TestCertificates* out,
                          std::string* errors) {
  const std::string base = folder + "/" + name;
  // -nodes leaves the keys unencrypted, so no later step asks for a passphrase.
  if (!Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
               base + "-ca.key", "-out", base + "-ca.pem", "-days", "2", "-subj", "/CN=" + name + " test CA",
               "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
              errors) ||
      !Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
               base + ".key", "-out", base + ".csr", "-subj", "/CN=localhost"},
              errors)) {
    return false;
  }
  WriteTextFile(base + ".ext",
                "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
  const bool made = Openssl({"x509", "-req", "-in", base + ".csr", "-CA", base + "-ca.pem", "-CAkey", base + "-ca.key",
               "-CAcreateserial", "-out", base + ".pem", "-days", "2", "-extfile", base + ".ext"},
              errors);
  if (made) *out = {base + "-ca.pem", base + ".pem", base + ".key"};
  return made;
}

}  // namespace testing_support
