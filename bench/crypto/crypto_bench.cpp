// GetFileDigest (SHA-256 and SHA-1) and DecryptFile on one large file,
// against the floor: the same OpenSSL operations in a bare loop in this
// process over the same file, with the same piece size. Every run checks its
// result: the digests against sha256sum and sha1sum, the decrypted bytes
// against the plaintext (the protected file is made by the openssl tool).
// Goal: within 1.05x of the floor.

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/crypto/digests.h"
#include "core/crypto/file_cipher.h"
#include "command_line.h"
#include "interleaved_runs.h"
#include "platform/files.h"
#include "temporary_folder.h"

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: bench_crypto [size in MiB]\n"
    "  Times GetFileDigest (SHA-256, SHA-1) and DecryptFile on a file of that size\n"
    "  (1 to 4096, default 100) against the same OpenSSL calls in a bare loop; checks\n"
    "  the results against sha256sum, sha1sum and the plaintext.\n"
    "  scripts/bench runs it from the release build.\n";

// The file's size in MiB: a whole number from 1 to 4096.
size_t SizeInMib(const std::string& text) {
  // At most four digits get through, so strtoul below cannot overflow. Signs, spaces and suffixes
  // are refused here as well, since every character must be a digit.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) {
    bench::RefuseCall(kUsage);
  }
  const size_t mib = std::strtoul(text.c_str(), nullptr, 10);
  // Zero and the numbers from 4097 to 9999 pass the digit test and are refused here; "0100" is
  // accepted as 100.
  if (mib < 1 || mib > 4096) bench::RefuseCall(kUsage);
  return mib;
}

constexpr size_t kPieceSize = 1 << 16;  // as the code under test reads
constexpr double kGoal = 1.05;

// The first word of what a command prints; empty when it fails.
std::string FirstWordOf(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // The exit status is known only after the output has been read, so text from a command that then
  // fails is dropped here.
  if (pclose(pipe) != 0) return std::string();
  // The sums tools print the digest, then spaces and the path, so the cut leaves the digest alone.
  // With neither space nor newline, find_first_of gives npos and the whole output is kept.
  return output.substr(0, output.find_first_of(" \n"));
}

std::string ReadWhole(const std::string& path) {
  std::string text;
  Check(platform::ReadFile(path, &text).ok(), "cannot read " + path);
  return text;
}

// Owns one descriptor and closes it at the end of the scope. A negative value is held but not
// closed, so the result of open can be wrapped first and checked afterwards. Keep one per
// descriptor: a copy would close the same number again.
struct Fd {
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

struct MdContext {
  MdContext() : context(EVP_MD_CTX_new()) {}
  ~MdContext() { EVP_MD_CTX_free(context); }
  EVP_MD_CTX* context;
};

struct CipherContext {
  CipherContext() : context(EVP_CIPHER_CTX_new()) {}
  ~CipherContext() { EVP_CIPHER_CTX_free(context); }
  EVP_CIPHER_CTX* context;
};

// The floor of a file digest: read and hash, nothing else.
std::string BareDigest(const std::string& path, const EVP_MD* md) {
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  MdContext hash;
  Check(file.fd >= 0 && EVP_DigestInit_ex(hash.context, md, nullptr) == 1, "bare digest: cannot start");
  std::vector<unsigned char> piece(kPieceSize);
  ssize_t got;
  // A short read is fine, because only the `got` bytes are hashed. The loop ends on 0 at the end
  // of the file and on -1 for an error; the check after it tells them apart.
  while ((got = ::read(file.fd, piece.data(), piece.size())) > 0) {
    EVP_DigestUpdate(hash.context, piece.data(), static_cast<size_t>(got));
  }
  // Room for the longest digest OpenSSL has; `length` then says how much was used, 32 bytes for
  // SHA-256 and 20 for SHA-1.
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  Check(got == 0 && EVP_DigestFinal_ex(hash.context, bytes, &length) == 1, "bare digest: read failed");
  return core::ToLowerHex(bytes, length);
}

// Fills 32 bytes of key and 16 of iv, so both buffers must be that large. SHA-1 gives 20 bytes a
// block, so three blocks are made for the 48 needed. EVP_BytesToKey reads exactly 8 bytes of salt,
// so the salt must have at least that many. The protected file and the bare loop both take their
// key from here and so agree.
void DeriveKey(const core::FileCipherSecrets& secrets, unsigned char* key, unsigned char* iv) {
  EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), reinterpret_cast<const unsigned char*>(secrets.salt.data()),
                 reinterpret_cast<const unsigned char*>(secrets.passphrase.data()),
                 static_cast<int>(secrets.passphrase.size()), 5, key, iv);
}

// The floor of a file decryption: derive, read, decrypt, write, nothing else.
void BareDecrypt(const std::string& in_path, const std::string& out_path, const core::FileCipherSecrets& secrets) {
  unsigned char key[32], iv[16];
  DeriveKey(secrets, key, iv);
  CipherContext cipher;
  Check(EVP_DecryptInit_ex(cipher.context, EVP_aes_256_cbc(), nullptr, key, iv) == 1, "bare decrypt: init");
  Fd in(::open(in_path.c_str(), O_RDONLY | O_CLOEXEC));
  Fd out(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  Check(in.fd >= 0 && out.fd >= 0, "bare decrypt: cannot open the files");
  // An update can give up to one 16-byte block more than it was fed, because the decryptor holds
  // back the last full block in case it is padding. The first 65536 bytes give 65520, and the next
  // 65536 give 65536.
  std::vector<unsigned char> piece(kPieceSize), plain(kPieceSize + 16);
  ssize_t got;
  int produced = 0;
  while ((got = ::read(in.fd, piece.data(), piece.size())) > 0) {
    EVP_DecryptUpdate(cipher.context, plain.data(), &produced, piece.data(), static_cast<int>(got));
    Check(::write(out.fd, plain.data(), produced) == produced, "bare decrypt: write");
  }
  // Checks the padding and releases what is left of the held block. The plaintext is a whole
  // number of MiB, so its padding is a full block of its own: `produced` is 0 here and the write
  // below adds nothing.
  Check(got == 0 && EVP_DecryptFinal_ex(cipher.context, plain.data(), &produced) == 1, "bare decrypt: final");
  Check(::write(out.fd, plain.data(), produced) == produced, "bare decrypt: write");
}

// `algorithm`, `tool` and `md` must name the same digest, since both sides are compared with the
// tool's output.
void CompareDigests(const std::string& plain, const char* algorithm, const char* tool, const EVP_MD* md) {
  const std::string expected = FirstWordOf(std::string(tool) + " '" + plain + "'");
  // SHA-1 has 40 hex digits and SHA-256 has 64. A failed tool leaves an empty string and stops
  // here, before anything is timed.
  Check(expected.size() >= 40, std::string(tool) + " gave no digest");
  bench::Pairs pairs = bench::Interleave(
      [&] {
        std::string digest;
        bool ok = false;
        const double seconds = bench::WallSeconds([&] { ok = core::GetFileDigest(&digest, plain, algorithm); });
        // Checked after the clock has stopped, so the comparison and its message add nothing to
        // the measure.
        Check(ok && digest == expected, std::string("GetFileDigest ") + algorithm + " gave " + digest +
                                            ", " + tool + " gives " + expected);
        return seconds;
      },
      [&] {
        std::string digest;
        const double seconds = bench::WallSeconds([&] { digest = BareDigest(plain, md); });
        Check(digest == expected, std::string("the bare ") + algorithm + " loop disagrees with " + tool);
        return seconds;
      });
  bench::ReportRatio(std::string(algorithm) + " file digest", pairs, kGoal);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> operands = bench::ReadCommandLine(argc, argv, kUsage, 0, 1);
  const size_t mib = operands.empty() ? 100 : SizeInMib(operands[0]);
  const bench::TemporaryFolder temporary("bench-crypto");
  const std::string& folder = temporary.path();
  const std::string plain = folder + "/plain", protected_file = folder + "/plain.enc";
  const std::string ours_out = folder + "/ours", floor_out = folder + "/floor";

  // Shifting by 20 turns MiB into bytes: 100 becomes 104857600. The text stays in memory as the
  // reference for both decryption checks.
  std::string data(mib << 20, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
  Check(platform::WriteFileAtomically(plain, data).ok(), "cannot write " + plain);

  const core::FileCipherSecrets secrets{"0A9135D7B0A3073BC816DF4AD", "9FC28ADEF48BF2A2CDE78F4CD"};
  unsigned char key[32], iv[16];
  DeriveKey(secrets, key, iv);
  // With -K and -iv the tool derives nothing itself and writes no salt header, so the ciphertext
  // starts at byte 0, where BareDecrypt begins to decrypt. Both values are passed as hex, 64 and
  // 32 digits.
  const std::string encrypt = "openssl enc -aes-256-cbc -K " + core::ToLowerHex(key, 32) + " -iv " +
                              core::ToLowerHex(iv, 16) + " -in '" + plain + "' -out '" + protected_file + "'";
  Check(std::system(encrypt.c_str()) == 0, "openssl could not make the protected file");

  std::printf("file of %zu MiB, %d pairs (ours, floor) after one warm-up pair\n", mib, bench::kPairs);
  CompareDigests(plain, "SHA256", "sha256sum", EVP_sha256());
  CompareDigests(plain, "SHA1", "sha1sum", EVP_sha1());

  bench::Pairs pairs = bench::Interleave(
      [&] {
        bool ok = false;
        const double seconds = bench::WallSeconds([&] { ok = core::DecryptFile(protected_file, ours_out, secrets); });
        // Reading the output back is left out of the time. The file is then removed, so the next
        // run creates its output anew instead of replacing an old one.
        Check(ok && ReadWhole(ours_out) == data, "DecryptFile did not give back the plaintext");
        ::unlink(ours_out.c_str());
        return seconds;
      },
      [&] {
        // The time covers the key derivation and the closing of both files too, as they happen
        // inside BareDecrypt.
        const double seconds = bench::WallSeconds([&] { BareDecrypt(protected_file, floor_out, secrets); });
        Check(ReadWhole(floor_out) == data, "the bare decryption loop did not give back the plaintext");
        ::unlink(floor_out.c_str());
        return seconds;
      });
  bench::ReportRatio("AES-256-CBC file decrypt", pairs, kGoal);
  return 0;
}
