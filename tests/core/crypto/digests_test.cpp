/*
 * Checks the file, text and keyed digests of core against sha256sum, sha1sum and openssl, run as
 * separate processes, so expected values come from an independent program at test time. The file
 * tests write their input into a temporary folder, give the same path to the tool and to core, and
 * compare the hex texts. The failure tests start the output string at a stale value, which shows
 * that a failed call clears it. DigestFile is tested for the status code that tells one kind of
 * failure from another.
 */
#include "core/crypto/digests.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::WriteTextFile;

// The first field of sha256sum / sha1sum output for a file.
std::string ToolDigest(const std::string& tool, const std::string& path) {
  auto result = RunProcess({tool, path});
  // EXPECT is needed here because gtest's ASSERT macros work only in functions that return void. A
  // failed tool is therefore recorded and the function still returns.
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  return result.output.substr(0, result.output.find(' '));
}

TEST(DigestsTest, FileDigestsEqualTheCoreutilsTools) {
  TempDir dir;
  for (size_t length : {0u, 1u, 511u, 512u, 513u, 70000u, 300001u}) {
    SCOPED_TRACE(length);
    std::string bytes(length, '\0');
    // The first term repeats after 256 bytes, so the second adds one for every 512 bytes: byte 0
    // is 0, while byte 512 is 3584 + 1, which is 1 modulo 256. A block read twice or skipped
    // therefore changes the digest.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 9));
    const std::string path = dir.File("f" + std::to_string(length));
    WriteTextFile(path, bytes);
    const std::string sha256 = ToolDigest("sha256sum", path);
    const std::string sha1 = ToolDigest("sha1sum", path);

    // Only the exact name "SHA256" selects SHA-256. Lower case, empty and unknown names all fall
    // back to SHA-1 and still succeed.
    struct Case {
      const char* algorithm;
      const std::string& expected;
    } cases[] = {{"SHA256", sha256}, {"SHA1", sha1}, {"sha256", sha1}, {"", sha1}, {"MD5", sha1}};
    for (const Case& c : cases) {
      std::string digest = "stale";
      EXPECT_TRUE(core::GetFileDigest(&digest, path, c.algorithm));
      EXPECT_EQ(digest, c.expected) << "algorithm '" << c.algorithm << "'";
    }
  }
}

// What cannot be read to its end gives the empty text, never the digest of
// what was read before the failure.
TEST(DigestsTest, UnreadableFilesGiveTheEmptyText) {
  TempDir dir;
  platform::MakeDirectories(dir.File("folder"));
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing", dir.File("missing")},
      {"folder", dir.File("folder")},
      // A regular file whose first read fails with an I/O error.
      {"read error", "/proc/self/mem"},
  };
  for (const Case& c : cases) {
    for (const char* algorithm : {"SHA256", "SHA1"}) {
      std::string digest = "stale";
      EXPECT_FALSE(core::GetFileDigest(&digest, c.path, algorithm)) << c.name;
      EXPECT_EQ(digest, "") << c.name;
    }
  }
}

// Why a file gives no digest: a refused open or read (tried twice) is the
// disk's failure, told apart from a file that is not there or no file.
TEST(DigestsTest, ADiskThatRefusesTheFileIsToldApartFromAMissingFile) {
  TempDir dir;
  platform::MakeDirectories(dir.File("folder"));
  // A link may point at a name that does not exist yet, so the first can be made before the
  // second. Opening either then fails on the endless loop, not because the name is missing.
  ASSERT_EQ(0, ::symlink(dir.File("loop-b").c_str(), dir.File("loop-a").c_str()));
  ASSERT_EQ(0, ::symlink(dir.File("loop-a").c_str(), dir.File("loop-b").c_str()));
  struct Case {
    const char* name;
    std::string path;
    platform::Status::Code code;
  } cases[] = {
      {"missing", dir.File("missing"), platform::Status::Code::kNotFound},
      {"below a missing folder", dir.File("folder/none/deeper"), platform::Status::Code::kNotFound},
      {"folder", dir.File("folder"), platform::Status::Code::kInvalidArgument},
      {"a read refused", "/proc/self/mem", platform::Status::Code::kIOError},
      {"an open refused", dir.File("loop-a"), platform::Status::Code::kIOError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string digest = "stale";
    const platform::Status status = core::DigestFile(c.path, "SHA256", &digest);
    EXPECT_EQ(c.code, status.code()) << status.ToString();
    EXPECT_EQ("", digest);
  }
}

TEST(DigestsTest, Sha256HexOfTextsEqualsSha256sum) {
  for (const std::string& text : {std::string(""), std::string("abc"), std::string("R&D <results>\xc3\xa9"),
                                 std::string(1000, 'x')}) {
    auto tool = RunProcess({"sha256sum"}, text);
    // For the empty text the reference is taken again from a pipe that closes without a byte
    // written, and it replaces the first result.
    if (text.empty()) tool = RunProcess({"sh", "-c", "printf '' | sha256sum"});
    std::string hex;
    EXPECT_TRUE(core::GetSha256Hex(&hex, text));
    EXPECT_EQ(hex, tool.output.substr(0, 64));
    EXPECT_EQ(hex.size(), 64u);
  }
}

TEST(DigestsTest, HmacSha256HexEqualsOpenssl) {
  const std::string key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  for (const std::string& text : {std::string("1\n0\n\n"), std::string("7\n2000\nR&D \xc3\xa9\n"),
                                 std::string(5000, 'x')}) {
    // The -hmac option takes the key as plain characters, so the 64 digits are a 64-byte key and
    // not 32 decoded bytes. With -r the digest comes first in the output.
    const auto tool = RunProcess({"openssl", "dgst", "-sha256", "-hmac", key, "-r"}, text);
    ASSERT_EQ(0, tool.exit_code) << tool.errors;
    std::string hex;
    EXPECT_TRUE(core::GetHmacSha256Hex(&hex, key, text));
    EXPECT_EQ(tool.output.substr(0, 64), hex);
  }
}

}  // namespace
