/*
 * Checks file encryption and decryption in core against the openssl tool, in both directions, with
 * one fixed pass phrase and salt. The tests encrypt with one side, decrypt with the other and
 * compare the bytes, so a mistake shared by core's two directions would still show. Failing calls
 * must return false and leave the output path as it was, whether it was absent, a file or a
 * folder. Another test kills a child process during a decryption and checks that the clean-up
 * finds the leftover by its name pattern.
 */
#include "core/crypto/file_cipher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/secrets.h"
#include "support/openssl_cipher.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::ReadTextFile;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

const core::FileCipherSecrets kSecrets{"0A9135D7B0A3073BC816DF4AD", "9FC28ADEF48BF2A2CDE78F4CD"};

// Encrypts with the openssl tool, the key derived without our code.
void OpensslEncrypt(const std::string& plain, const std::string& out, bool pad = true) {
  // The key is derived on the first call and shared by the later ones, which is sound because the
  // secrets are constant.
  static const testing_support::CipherKey key = testing_support::DeriveCipherKey(kSecrets.passphrase, kSecrets.salt);
  // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own later
  // checks.
  ASSERT_TRUE(testing_support::OpensslEncrypt(key, plain, out, pad));
}

std::string PatternBytes(size_t length) {
  std::string bytes(length, '\0');
  // 131 is odd, so the values run through all 256 bytes before they repeat. The first two are 7
  // and 138.
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
  return bytes;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

TEST(FileCipherTest, DecryptsWhatOpensslEncryptedByteExact) {
  TempDir dir;
  // The lengths lie on both sides of the 16-byte block: 15 leaves room for one pad byte, while 16
  // needs a whole extra block of padding.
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
  // The mode is set on the encrypted file, after openssl wrote it, because that is the file whose
  // permissions the output must copy.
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
  // 100 bytes fill six blocks and 4 bytes of a seventh, so 12 pad bytes bring the file to 112. The
  // cut positions below rely on this size.
  ASSERT_EQ(good.size(), 112u);
  // 32 plaintext bytes ending in 0x00: encrypted without padding, the last
  // block decrypts to an invalid pad.
  WriteTextFile(dir.File("nopad-plain"), std::string(32, 'a').replace(31, 1, 1, '\0'));
  OpensslEncrypt(dir.File("nopad-plain"), dir.File("badpad.enc"), false);

  // Sizes 111, 40 and 7 are no multiple of 16, so they fail on length alone. The cut at 96 leaves
  // six whole blocks, and only the padding can give it away: the last byte decrypted is plaintext
  // byte 95, which is 164, and a pad byte may be 16 at most.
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
  // Each damaged text is tried twice, once with no file at the output path and once over an
  // existing one, because a refusal must neither create nor replace anything.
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
  // The output path is an existing folder here. The call must fail without removing or replacing
  // it, which the next check confirms.
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("folder"), kSecrets));
  EXPECT_TRUE(platform::IsDirectory(dir.File("folder")));

  core::FileCipherSecrets short_salt{kSecrets.passphrase, "1234567"};
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("out3"), short_salt));
  core::FileCipherSecrets other{"1111111111111111111111111", kSecrets.salt};
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("out4"), other));  // wrong key: bad pad
  EXPECT_FALSE(Exists(dir.File("out3")));
  EXPECT_FALSE(Exists(dir.File("out4")));
  // The 4 bytes of "data" were padded to one block of 16.
  EXPECT_EQ(ReadTextFile(dir.File("file.enc")).size(), 16u);  // the protected file is untouched
}

TEST(FileCipherTest, TakesPassPhraseAndSaltFromTheSecretsFile) {
  TempDir dir;
  // The generated set supplies the other entries; the two replaced ones must match the pair that
  // the openssl helper encrypts with.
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
  // The variable now names a file that does not exist. The call fails only if the secrets are
  // looked up again, not remembered from the success above.
  ScopedEnv missing(platform::kSecretsVariable, dir.File("no-secrets"));
  EXPECT_FALSE(core::DecryptFile(dir.File("file.enc"), dir.File("out2")));
  EXPECT_FALSE(Exists(dir.File("out2")));
}

}  // namespace

namespace {

// A process killed in the middle of a decryption (here by the file-size
// limit, which ends it at a known point: half-way through writing) leaves
// half-written plaintext beside the output; the clean-up removes exactly
// that and nothing else.
TEST(FileCipherTest, PartialPlaintextOfAKilledProcessIsFoundAndRemoved) {
  TempDir dir;
  WriteTextFile(dir.File("plain"), PatternBytes(1 << 20));
  OpensslEncrypt(dir.File("plain"), dir.File("tool.enc"));
  WriteTextFile(dir.File("tool.other"), "unrelated");
  WriteTextFile(dir.File("tool.decrypting-toolong"), "not ours either");

  // The limits below cannot be lifted again and the signal ends the process, so both are confined
  // to a child.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ also writes a core file, which this limit of zero suppresses.
    struct rlimit no_core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // The plaintext has 1048576 bytes, so writing passes the limit of 100000 long before the end
    // and the kernel sends SIGXFSZ.
    struct rlimit small = {100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &small);
    core::DecryptFile(dir.File("tool.enc"), dir.File("tool"), kSecrets);
    ::_exit(0);  // not reached: the limit kills the process first
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

  EXPECT_FALSE(Exists(dir.File("tool")));
  // The six dots stand for exactly six characters, and the end anchor keeps out the "toolong"
  // file, whose suffix has seven.
  auto before = RunProcess({"sh", "-c", "ls -A '" + dir.path() + "' | grep -c '^tool\\.decrypting-......$'"});
  EXPECT_EQ(before.output, "1\n");
  EXPECT_EQ(core::RemovePartialDecryptions(dir.File("tool")), 1);
  auto listing = RunProcess({"ls", "-A", dir.path()});
  EXPECT_EQ(listing.output, "plain\ntool.decrypting-toolong\ntool.enc\ntool.other\n");
  // A second run finds nothing left to remove and returns 0, not an error.
  EXPECT_EQ(core::RemovePartialDecryptions(dir.File("tool")), 0);
}

}  // namespace

namespace {

// What the installation ships: our protected files are what openssl makes
// of the plaintext, so openssl decrypts them byte-exact.
TEST(FileCipherTest, EncryptsWhatOpensslDecryptsByteExact) {
  TempDir dir;
  const testing_support::CipherKey key = testing_support::DeriveCipherKey(kSecrets.passphrase, kSecrets.salt);
  for (size_t length : {0u, 1u, 16u, 17u, 70000u}) {
    SCOPED_TRACE(length);
    const std::string plain = PatternBytes(length);
    WriteTextFile(dir.File("plain"), plain);
    ASSERT_EQ(::chmod(dir.File("plain").c_str(), 0700), 0);
    // From the second round on, plain.enc already exists, so this also shows that a successful
    // encryption replaces an older output.
    ASSERT_TRUE(core::EncryptFile(dir.File("plain"), dir.File("plain.enc"), kSecrets));
    // Padding adds between 1 and 16 bytes: length 0 gives 16, while 16 and 17 both give 32.
    EXPECT_EQ(ReadTextFile(dir.File("plain.enc")).size(), (length / 16 + 1) * 16);
    ASSERT_TRUE(testing_support::OpensslDecrypt(key, dir.File("plain.enc"), dir.File("by-openssl")));
    EXPECT_EQ(ReadTextFile(dir.File("by-openssl")), plain);
    struct stat st;
    ASSERT_EQ(::stat(dir.File("plain.enc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  EXPECT_FALSE(core::EncryptFile(dir.File("missing"), dir.File("missing.enc"), kSecrets));
  EXPECT_FALSE(Exists(dir.File("missing.enc")));
}

}  // namespace
