/*
 * Derives a key and IV with Python's hashlib and runs AES-256-CBC through the openssl command,
 * each in a child process. The hexadecimal pair from DeriveCipherKey is what the other two calls
 * take; a failed derivation gives a pair of empty strings.
 */
#include "support/openssl_cipher.h"

#include <vector>

#include "support/process.h"

namespace testing_support {
namespace {

// SHA-1 gives 20 bytes a block, so three blocks (60 bytes) are made to reach 48: bytes 0 to 31 are
// the key, 32 to 47 the IV.
constexpr const char* kDeriveKeyScript = R"(
import hashlib, sys
data, salt = sys.argv[1].encode(), sys.argv[2].encode()[:8]
out, block = b'', b''
while len(out) < 48:
    block = hashlib.sha1(block + data + salt).digest()
    for _ in range(4):
        block = hashlib.sha1(block).digest()
    out += block
print(out[:32].hex(), out[32:48].hex())
)";

bool RunOpenssl(const CipherKey& key, const std::string& in, const std::string& out, const char* direction, bool pad) {
  std::vector<std::string> argv = {"openssl", "enc", direction, "-aes-256-cbc", "-K", key.key, "-iv", key.iv,
                                   "-in",     in,    "-out",    out};
  if (!pad) argv.push_back("-nopad");
  return RunProcess(argv).exit_code == 0;
}

}  // namespace

CipherKey DeriveCipherKey(const std::string& passphrase, const std::string& salt) {
  ProcessResult result = RunProcess({"python3", "-c", kDeriveKeyScript, passphrase, salt});
  const size_t blank = result.output.find(' ');
  if (result.exit_code != 0 || blank == std::string::npos) return {};
  // The IV is cut to its 32 digits, which drops the newline that print adds.
  return {result.output.substr(0, blank), result.output.substr(blank + 1, 32)};
}

bool OpensslEncrypt(const CipherKey& key, const std::string& plain, const std::string& out, bool pad) {
  return RunOpenssl(key, plain, out, "-e", pad);
}

bool OpensslDecrypt(const CipherKey& key, const std::string& protected_file, const std::string& out) {
  return RunOpenssl(key, protected_file, out, "-d", true);
}

}  // namespace testing_support
