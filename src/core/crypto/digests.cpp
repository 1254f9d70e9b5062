#include "core/crypto/digests.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace core {
namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Large pieces keep the digest close to the speed of the hash itself; the
// piece size does not change the result.
constexpr size_t kPieceSize = 1 << 16;

}  // namespace

bool IsSha256Name(const std::string& algorithm) { return algorithm == "SHA256"; }

std::string ToLowerHex(const unsigned char* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0f];
  }
  return hex;
}

bool GetFileDigest(std::string* digest, const std::string& path, const std::string& algorithm) {
  digest->clear();
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return false;
  struct stat st;
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  DigestContext context(EVP_MD_CTX_new());
  const EVP_MD* md = IsSha256Name(algorithm) ? EVP_sha256() : EVP_sha1();
  if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) return false;

  std::vector<unsigned char> piece(kPieceSize);
  for (;;) {
    ssize_t got = ::read(file.get(), piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;  // a read error must not leave the digest of a prefix
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), piece.data(), static_cast<size_t>(got)) != 1) return false;
  }
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), bytes, &length) != 1) return false;
  *digest = ToLowerHex(bytes, length);
  return true;
}

bool GetSha256Hex(std::string* hex, const std::string& text) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), bytes, &length, EVP_sha256(), nullptr) != 1) {
    hex->clear();
    return false;
  }
  *hex = ToLowerHex(bytes, length);
  return true;
}

bool GetHmacSha256Hex(std::string* hex, const std::string& key, const std::string& text) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
           text.size(), bytes, &length) == nullptr) {
    hex->clear();
    return false;
  }
  *hex = ToLowerHex(bytes, length);
  return true;
}

}  // namespace core
