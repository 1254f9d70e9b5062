/*
 * Computes SHA-1 or SHA-256 of files and SHA-256 and HMAC of texts through OpenSSL, all written
 * out by ToLowerHex. DigestFile picks the algorithm and repeats DigestFileOnce when the disk
 * refuses; GetFileDigest reduces its status to a bool. A failure leaves the result text empty, so
 * callers never see a partial digest.
 */
#include "core/crypto/digests.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/try_again.h"

namespace core {
namespace {

// Frees the context on every way out of DigestFileOnce, the early error returns included.
struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// Owns one descriptor and closes it when the scope ends. A negative value, from a failed open, is
// allowed and is not closed. Copying is barred because two owners would close the same number
// twice.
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
    // The byte 0xa7 gives 'a' from its high four bits and then '7' from its low four.
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0f];
  }
  return hex;
}

namespace {

// One open and read of the whole file into the digest.
platform::Status DigestFileOnce(const std::string& path, const EVP_MD* md, std::string* digest) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    // Saved at once, because building the message below may change errno.
    const int error = errno;
    const std::string why = path + ": " + std::strerror(error);
    if (error == ENOENT || error == ENOTDIR) return platform::Status::NotFound("no file " + why);
    return platform::Status::IOError("cannot open " + why);
  }
  struct stat st;
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // path is replaced meanwhile.
  if (::fstat(file.get(), &st) != 0) {
    return platform::Status::IOError("cannot look at " + path + ": " + std::strerror(errno));
  }
  // Opening a folder for reading succeeds, so it has to be turned away here.
  if (!S_ISREG(st.st_mode)) return platform::Status::InvalidArgument(path + " is not a regular file");

  DigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) {
    return platform::Status::InvalidArgument("the digest cannot be made");
  }
  std::vector<unsigned char> piece(kPieceSize);
  for (;;) {
    ssize_t got = ::read(file.get(), piece.data(), piece.size());
    // A signal interrupted the read before any data came; nothing is lost by asking again.
    if (got < 0 && errno == EINTR) continue;
    // A read error must not leave the digest of a prefix.
    if (got < 0) return platform::Status::IOError("cannot read " + path + ": " + std::strerror(errno));
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), piece.data(), static_cast<size_t>(got)) != 1) {
      return platform::Status::InvalidArgument("the digest cannot be made");
    }
  }
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Sets length to the digest's real size, such as 32 bytes for SHA-256, which become 64 digits.
  if (EVP_DigestFinal_ex(context.get(), bytes, &length) != 1) {
    return platform::Status::InvalidArgument("the digest cannot be made");
  }
  *digest = ToLowerHex(bytes, length);
  return platform::Status::Ok();
}

}  // namespace

platform::Status DigestFile(const std::string& path, const std::string& algorithm, std::string* digest) {
  digest->clear();
  const EVP_MD* md = IsSha256Name(algorithm) ? EVP_sha256() : EVP_sha1();
  // A disk that refuses one open or read may answer the next.
  platform::Status status;
  platform::TryAgainOnce([&] {
    // Each try opens the file anew with a fresh context, so nothing of a broken first read enters
    // the second.
    status = DigestFileOnce(path, md, digest);
    // True ends the tries. Only an IOError is worth another; a missing file or a folder is
    // reported at once.
    return status.code() != platform::Status::Code::kIOError;
  });
  if (!status.ok()) digest->clear();
  return status;
}

bool GetFileDigest(std::string* digest, const std::string& path, const std::string& algorithm) {
  return DigestFile(path, algorithm, digest).ok();
}

bool GetSha256Hex(std::string* hex, const std::string& text) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The size is passed along, so zero bytes inside the text are digested too.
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
  // OpenSSL takes the key length as an int, hence the cast; a null return is its only sign of
  // failure.
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
           text.size(), bytes, &length) == nullptr) {
    hex->clear();
    return false;
  }
  *hex = ToLowerHex(bytes, length);
  return true;
}

}  // namespace core
