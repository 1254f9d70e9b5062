#include "core/crypto/file_cipher.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/secrets.h"
#include "platform/try_again.h"

namespace core {
namespace {

constexpr int kKeyRounds = 5;
constexpr size_t kSaltLength = 8;
constexpr int kKeyLength = 32;
// Large pieces keep decryption close to the cipher's own speed; the piece
// size does not change the output.
constexpr size_t kPieceSize = 1 << 16;
constexpr const char* kPartialMark = ".decrypting-";

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The half-written plaintext beside the output; removed unless committed.
// Its name marks it as such, so that a clean-up after a killed process can
// find and remove it (RemovePartialDecryptions).
class PendingFile {
 public:
  explicit PendingFile(const std::string& output_path) : path_(output_path + kPartialMark + "XXXXXX") {
    fd_ = ::mkostemp(&path_[0], O_CLOEXEC);
    if (fd_ < 0) path_.clear();
  }
  ~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  int fd() const { return fd_; }
  bool WriteAll(const unsigned char* data, size_t size) {
    while (size > 0) {
      ssize_t written = ::write(fd_, data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }
  bool Commit(const std::string& output_path, mode_t mode) {
    if (::fchmod(fd_, mode) != 0) return false;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return false;
    if (::rename(path_.c_str(), output_path.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

bool DeriveKey(const FileCipherSecrets& secrets, unsigned char* key, unsigned char* iv) {
  if (secrets.passphrase.empty() || secrets.salt.size() < kSaltLength) return false;
  unsigned char salt[kSaltLength];
  for (size_t i = 0; i < kSaltLength; ++i) salt[i] = static_cast<unsigned char>(secrets.salt[i]);
  int length = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), salt,
                              reinterpret_cast<const unsigned char*>(secrets.passphrase.data()),
                              static_cast<int>(secrets.passphrase.size()), kKeyRounds, key, iv);
  return length == kKeyLength;
}

// How one pass of a file through the cipher ended: only a pass the disk
// refused may go otherwise when made again.
enum class Pass { kDone, kDiskRefused, kUnusable };

// Runs the whole input file through the cipher in one direction. A pass
// that fails leaves the output path as it was.
Pass TransformOnce(const FileCipherSecrets& secrets, const std::string& input_path, const std::string& output_path,
                   bool encrypt) {
  unsigned char key[EVP_MAX_KEY_LENGTH];
  unsigned char iv[EVP_MAX_IV_LENGTH];
  bool derived = DeriveKey(secrets, key, iv);
  CipherContext context(EVP_CIPHER_CTX_new());
  bool ready = derived && context &&
               EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1;
  OPENSSL_cleanse(key, sizeof(key));
  OPENSSL_cleanse(iv, sizeof(iv));
  if (!ready) return Pass::kUnusable;

  FileDescriptor input(::open(input_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (input.get() < 0) return errno == ENOENT || errno == ENOTDIR ? Pass::kUnusable : Pass::kDiskRefused;
  struct stat st;
  if (::fstat(input.get(), &st) != 0) return Pass::kDiskRefused;
  if (!S_ISREG(st.st_mode)) return Pass::kUnusable;

  PendingFile output(output_path);
  if (output.fd() < 0) return Pass::kDiskRefused;

  const int block = EVP_CIPHER_block_size(EVP_aes_256_cbc());
  std::vector<unsigned char> in(kPieceSize);
  std::vector<unsigned char> out(kPieceSize + static_cast<size_t>(block));
  for (;;) {
    ssize_t got = ::read(input.get(), in.data(), in.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Pass::kDiskRefused;
    if (got == 0) break;
    int produced = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &produced, in.data(), static_cast<int>(got)) != 1) {
      return Pass::kUnusable;
    }
    if (!output.WriteAll(out.data(), static_cast<size_t>(produced))) return Pass::kDiskRefused;
  }
  // Decrypting fails here for a length that is not a multiple of the block,
  // for an empty file and for a last block without valid padding: the file
  // is damaged or was made with other secrets.
  int produced = 0;
  if (EVP_CipherFinal_ex(context.get(), out.data(), &produced) != 1) return Pass::kUnusable;
  if (!output.WriteAll(out.data(), static_cast<size_t>(produced))) return Pass::kDiskRefused;
  return output.Commit(output_path, st.st_mode & 0777) ? Pass::kDone : Pass::kDiskRefused;
}

// A pass the disk refused is made again, whole: the file a run needs is not
// lost to one refused write or move of its plaintext.
bool Transform(const FileCipherSecrets& secrets, const std::string& input_path, const std::string& output_path,
               bool encrypt) {
  Pass pass = Pass::kDiskRefused;
  platform::TryUpToThreeTimes([&] {
    pass = TransformOnce(secrets, input_path, output_path, encrypt);
    return pass != Pass::kDiskRefused;
  });
  return pass == Pass::kDone;
}

}  // namespace

bool EncryptFile(const std::string& plain_path, const std::string& output_path, const FileCipherSecrets& secrets) {
  bool ok = Transform(secrets, plain_path, output_path, true);
  if (!ok) ERR_clear_error();
  return ok;
}

int RemovePartialDecryptions(const std::string& output_path) {
  const size_t slash = output_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : output_path.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? output_path : output_path.substr(slash + 1)) + kPartialMark;
  DIR* handle = ::opendir(folder.c_str());
  if (handle == nullptr) return 0;
  int removed = 0;
  while (dirent* entry = ::readdir(handle)) {
    const std::string name = entry->d_name;
    // mkostemp's six characters follow the mark.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (::unlink((folder + name).c_str()) == 0) ++removed;
  }
  ::closedir(handle);
  return removed;
}

platform::Status FileCipherSecrets::Load(FileCipherSecrets* secrets) {
  platform::Secrets values;
  platform::Status s = platform::Secrets::Load(&values);
  if (s.ok()) s = values.Require(platform::secret::kFilePassphrase, &secrets->passphrase);
  if (s.ok()) s = values.Require(platform::secret::kFileSalt, &secrets->salt);
  return s;
}

bool DecryptFile(const std::string& protected_path, const std::string& output_path,
                 const FileCipherSecrets& secrets) {
  bool ok = Transform(secrets, protected_path, output_path, false);
  if (!ok) ERR_clear_error();  // leave no stale errors for the next OpenSSL caller
  return ok;
}

bool DecryptFile(const std::string& protected_path, const std::string& output_path) {
  FileCipherSecrets secrets;
  if (!FileCipherSecrets::Load(&secrets).ok()) return false;
  return DecryptFile(protected_path, output_path, secrets);
}

}  // namespace core
