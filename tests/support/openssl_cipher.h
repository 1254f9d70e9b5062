#pragma once
// The workload-file cipher done without our code: the key and IV derived by
// a python3 script (EVP_BytesToKey with SHA-1 and 5 rounds over the pass
// phrase and the salt text's first 8 characters), the file run through the
// openssl tool with them.

#include <string>

namespace testing_support {

struct CipherKey {
  std::string key, iv;  // hexadecimal
};

CipherKey DeriveCipherKey(const std::string& passphrase, const std::string& salt);

// `pad` false leaves the plaintext's own last block as the "padding" (to
// make a file with invalid padding). True when openssl succeeded.
bool OpensslEncrypt(const CipherKey& key, const std::string& plain, const std::string& out, bool pad = true);
bool OpensslDecrypt(const CipherKey& key, const std::string& protected_file, const std::string& out);

}  // namespace testing_support
