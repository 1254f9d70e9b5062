/*
 * Loads key=value files from a temporary directory and checks what is accepted, refused and read
 * back. A secrets file is judged by its mode as well as its syntax, and an identity profile by
 * whether its version numbers parse. Each test writes a file, passes it to a static LoadFrom that
 * fills an object the test owns, then looks at the values or at the status code. Generated secrets
 * are compared by shape, and two results with each other.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/secrets.h"
#include "platform/windows_identity.h"
#include "support/test_environment.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteTextFile;

TEST(Secrets, ReadsOwnerOnlyFile) {
  TempDir dir;
  std::string path = dir.File("secrets");
  // Blanks around the equals sign are dropped, and a line is split at its first equals sign, so
  // library_token keeps abc=def whole.
  WriteTextFile(path, "# made by the installer\ndatabase_key = 00ff\nlibrary_token=abc=def\n");
  ::chmod(path.c_str(), 0600);
  platform::Secrets secrets;
  ASSERT_TRUE(platform::Secrets::LoadFrom(path, &secrets).ok());
  std::string value;
  ASSERT_TRUE(secrets.Require("database_key", &value).ok());
  EXPECT_EQ(value, "00ff");
  EXPECT_EQ(secrets.Get("library_token"), "abc=def");
  platform::Status missing = secrets.Require("signing_key", &value);
  EXPECT_TRUE(missing.IsNotFound());
  // The message for a missing name must not carry the value of another secret.
  EXPECT_EQ(missing.message().find("00ff"), std::string::npos);
}

TEST(Secrets, RefusesBadFiles) {
  TempDir dir;
  struct Case {
    const char* contents;
    int mode;
    platform::Status::Code expected;
  } cases[] = {
      {"database_key=00\n", 0644, platform::Status::Code::kPermission},
      {"database_key=00\njust a line\n", 0600, platform::Status::Code::kCorrupt},
      {"=value\n", 0600, platform::Status::Code::kCorrupt},
  };
  // The 0644 case has a well-formed line, so its mode alone explains kPermission. The 0600 cases
  // fail on a line without an equals sign and on an empty name.
  for (const Case& c : cases) {
    std::string path = dir.File("secrets");
    WriteTextFile(path, c.contents);
    ::chmod(path.c_str(), c.mode);
    platform::Secrets secrets;
    EXPECT_EQ(platform::Secrets::LoadFrom(path, &secrets).code(), c.expected) << c.contents;
  }
  platform::Secrets secrets;
  EXPECT_TRUE(platform::Secrets::LoadFrom(dir.File("absent"), &secrets).IsNotFound());
  EXPECT_FALSE(platform::Secrets::LoadFrom(dir.path(), &secrets).ok());
}

TEST(Secrets, GeneratedValuesHaveTheirShapes) {
  platform::KeyValues a = platform::Secrets::Generate();
  platform::KeyValues b = platform::Secrets::Generate();
  EXPECT_EQ(a[platform::secret::kDatabaseKey].size(), 64u);
  EXPECT_EQ(a[platform::secret::kLibraryToken].size(), 32u);
  EXPECT_EQ(a[platform::secret::kFilePassphrase].find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(a[platform::secret::kFileSalt].size(), 25u);
  EXPECT_NE(a[platform::secret::kDatabaseKey], b[platform::secret::kDatabaseKey]);
}

TEST(WindowsIdentity, ReadsProfileAndRejectsMalformedOne) {
  TempDir dir;
  std::string path = dir.File("identity");
  WriteTextFile(path, "major_version=10\nminor_version=0\nbuild_number=22631\nedition=Professional\ntamper_protection=TRUE\n");
  platform::WindowsIdentity identity;
  ASSERT_TRUE(platform::WindowsIdentity::LoadFrom(path, &identity).ok());
  EXPECT_EQ(identity.major_version(), 10);
  EXPECT_EQ(identity.build_number(), 22631);
  EXPECT_EQ(identity.Get("edition"), "Professional");
  EXPECT_TRUE(identity.GetFlag("tamper_protection"));
  EXPECT_EQ(identity.Get("absent", "Unknown"), "Unknown");

  // Two of the three numbers are well formed, so the word ten alone makes the profile corrupt.
  WriteTextFile(path, "major_version=ten\nminor_version=0\nbuild_number=1\n");
  EXPECT_TRUE(platform::WindowsIdentity::LoadFrom(path, &identity).IsCorrupt());
}

}  // namespace
