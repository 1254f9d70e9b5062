#pragma once
// Protected workload files: AES-256-CBC ciphertext with PKCS#7 padding from
// the first byte to the last, no header. Key and IV come from EVP_BytesToKey
// (SHA-1, 5 rounds) over the installation's pass phrase, salted with the
// first 8 characters of its salt text; every protected file uses the same.

#include <string>

#include "platform/status.h"

namespace core {

struct FileCipherSecrets {
  std::string passphrase;  // 25 upper-case hex digits
  std::string salt;        // 25 upper-case hex digits; the first 8 are the salt

  // Reads both from the installation's secrets file.
  static platform::Status Load(FileCipherSecrets* secrets);
};

// Decrypts the protected file into the output file. True only when the
// whole file decrypted with valid padding; the output then holds exactly the
// plaintext and carries the protected file's permission bits. On any
// failure (unusable secrets, protected file missing or not a regular file,
// output folder missing, damaged or truncated ciphertext, I/O error) it
// returns false and leaves the output path as it was: the plaintext is
// written beside it and renamed into place only once it is complete, so a
// partial or garbled file is never left where it would be run. A pass the
// disk refused (an open, read, write or the move into place) is made again,
// whole, up to three times.
bool DecryptFile(const std::string& protected_path, const std::string& output_path,
                 const FileCipherSecrets& secrets);

// The same with the pass phrase and salt of the installation's secrets.
bool DecryptFile(const std::string& protected_path, const std::string& output_path);

// Makes the protected form of a plain file (what the installation ships),
// in the same all-or-nothing way: the output appears only when complete
// and carries the plain file's permission bits.
bool EncryptFile(const std::string& plain_path, const std::string& output_path, const FileCipherSecrets& secrets);

// Removes the half-written plaintext that a DecryptFile into `output_path`
// leaves beside it when its process is killed half way; answers how many
// such files went. The output path itself is not touched.
int RemovePartialDecryptions(const std::string& output_path);

}  // namespace core
