#include "core/crypto/file_cipher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "platform/secrets.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::ReadTextFile;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

const core::FileCipherSecrets kSecrets{"0A1B2C3D4E5F60718293A4B5C", "9F8E7D6C5B4A39281706F5E4D"};

// Key and IV as EVP_BytesToKey gives them (SHA-1, 5 rounds, the first 8
// characters of the salt text), computed without our code.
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

struct KeyAndIv {
  std::string key, iv;
};

KeyAndIv DeriveIndependently(const core::FileCipherSecrets& secrets) {
  auto result = RunProcess({"python3", "-c", kDeriveKeyScript, secrets.passphrase, secrets.salt});
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  size_t blank = result.output.find(' ');
  return {result.output.substr(0, blank), result.output.substr(blank + 1, 32)};
}

// Encrypts with the openssl tool; `pad` false leaves the plaintext's own
// last block as the "padding" (used to make a file with invalid padding).
void OpensslEncrypt(const std::string& plain, const std::string& out, bool pad = true) {
  static const KeyAndIv k = DeriveIndependently(kSecrets);
  std::vector<std::string> argv = {"openssl", "enc", "-aes-256-cbc", "-K", k.key, "-iv", k.iv, "-in", plain, "-out", out};
  if (!pad) argv.push_back("-nopad");
  auto result = RunProcess(argv);
  ASSERT_EQ(result.exit_code, 0) << result.errors;
}

std::string PatternBytes(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
  return bytes;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

TEST(FileCipherTest, DecryptsWhatOpensslEncryptedByteExact) {
  TempDir dir;
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 4096u, 200000u}) {
    SCOPED_TRACE(length);
    std::string plain = PatternBytes(length);
    WriteTextFile(dir.File("plain"), plain);
    OpensslEncrypt(dir.File("plain"), dir.File("script.bat.enc"));
    ASSERT_TRUE(core::DecryptFile(dir.File("script.bat.enc"), dir.File("script.bat"), kSecrets));
    EXPECT_EQ(ReadTextFile(dir.File("script.bat")), plain);
  }
}

TEST(FileCipherTest, OutputTakesTheProtectedFilesPermissions) {
  TempDir dir;
  WriteTextFile(dir.File("plain"), "#!/bin/sh\necho hi\n");
  OpensslEncrypt(dir.File("plain"), dir.File("tool.enc"));
  ASSERT_EQ(::chmod(dir.File("tool.enc").c_str(), 0750), 0);
  ASSERT_TRUE(core::DecryptFile(dir.File("tool.enc"), dir.File("tool"), kSecrets));
  struct stat st;
  ASSERT_EQ(::stat(dir.File("tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

// A damaged protected file must never turn into a "successfully" decrypted,
// runnable file; whatever lay at the output path before stays as it was.
TEST(FileCipherTest, DamagedProtectedFilesAreRefusedAndLoseNothing) {
  TempDir dir;
  WriteTextFile(dir.File("plain"), PatternBytes(100));  // 112 bytes of ciphertext
  OpensslEncrypt(dir.File("plain"), dir.File("good.enc"));
  const std::string good = ReadTextFile(dir.File("good.enc"));
  ASSERT_EQ(good.size(), 112u);
  // 32 plaintext bytes ending in 0x00: encrypted without padding, the last
  // block decrypts to an invalid pad.
  WriteTextFile(dir.File("nopad-plain"), std::string(32, 'a').replace(31, 1, 1, '\0'));
  OpensslEncrypt(dir.File("nopad-plain"), dir.File("badpad.enc"), false);

  struct Case {
    const char* name;
    std::string ciphertext;
  } cases[] = {
      {"truncated by one byte", good.substr(0, good.size() - 1)},
      {"cut inside a block", good.substr(0, 40)},
      {"cut at a block boundary", good.substr(0, 96)},
      {"last block flipped", good.substr(0, 111) + static_cast<char>(good[111] ^ 0x55)},
      {"invalid padding", ReadTextFile(dir.File("badpad.enc"))},
      {"empty", ""},
      {"shorter than a block", good.substr(0, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTextFile(dir.File("damaged.enc"), c.ciphertext);
    EXPECT_FALSE(core::DecryptFile(dir.File("damaged.enc"), dir.File("fresh"), kSecrets));
    EXPECT_FALSE(Exists(dir.File("fresh")));
    WriteTextFile(dir.File("existing"), "previous contents");
    EXPECT_FALSE(core::DecryptFile(dir.File("damaged.enc"), dir.File("existing"), kSecrets));
    EXPECT_EQ(ReadTextFile(dir.File("existing")), "previous contents");
  }
  // No half-written file is left beside the output either.
  auto listing = RunProcess({"ls", "-A", dir.path()});
  EXPECT_EQ(listing.output, "badpad.enc\ndamaged.enc\nexisting\ngood.enc\nnopad-plain\nplain\n");
}

TEST(FileCipherTest, MissingFilesFoldersAndBadSecretsGiveFalse) {
  TempDir dir;
  WriteTextFile(dir.File("plain"), "data");
  OpensslEncrypt(dir.File("plain"), dir.File("file.enc"));
  platform::MakeDirectories(dir.File("folder"));

  EXPECT_FALSE(core::DecryptFile(dir.File("missing.enc"), dir.File("out1"), kSecrets));
  EXPECT_FALSE(Exists(dir.File("out1")));
  EXPECT_FALSE(core::DecryptFile(dir.File("folder"), dir.File("out2"), kSecrets));
  EXPECT_FALSE(Exists(dir.File("out2")));
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("no/such/folder/out"), kSecrets));
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("folder"), kSecrets));
  EXPECT_TRUE(platform::IsDirectory(dir.File("folder")));

  core::FileCipherSecrets short_salt{kSecrets.passphrase, "1234567"};
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("out3"), short_salt));
  core::FileCipherSecrets other{"1111111111111111111111111", kSecrets.salt};
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("out4"), other));  // wrong key: bad pad
  EXPECT_FALSE(Exists(dir.File("out3")));
  EXPECT_FALSE(Exists(dir.File("out4")));
  EXPECT_EQ(ReadTextFile(dir.File("file.enc")).size(), 16u);  // the protected file is untouched
}

TEST(FileCipherTest, TakesPassPhraseAndSaltFromTheSecretsFile) {
  TempDir dir;
  platform::KeyValues values = platform::Secrets::Generate();
  values[platform::secret::kFilePassphrase] = kSecrets.passphrase;
  values[platform::secret::kFileSalt] = kSecrets.salt;
  ASSERT_TRUE(platform::WriteFileAtomically(dir.File("secrets"), platform::FormatKeyValues(values), 0600).ok());
  WriteTextFile(dir.File("plain"), "from the secrets");
  OpensslEncrypt(dir.File("plain"), dir.File("file.enc"));

  {
    ScopedEnv secrets_file(platform::kSecretsVariable, dir.File("secrets"));
    ASSERT_TRUE(core::DecryptFile(dir.File("file.enc"), dir.File("out")));
    EXPECT_EQ(ReadTextFile(dir.File("out")), "from the secrets");
  }
  ScopedEnv missing(platform::kSecretsVariable, dir.File("no-secrets"));
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("out2")));
  EXPECT_FALSE(Exists(dir.File("out2")));
}

}  // namespace
