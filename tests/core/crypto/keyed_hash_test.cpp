/*
 * Checks the keyed hash of core against a separate Python implementation that gets the same two
 * constants. The main test collects every pair of key and algorithm, sends them to Python in a
 * single run and compares the answers by position. The others fix the rules for foreign characters
 * in keys, for constants that are too short and for constants read from the secrets file.
 */
#include "core/crypto/keyed_hash.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/secrets.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::RunProcess;

const core::KeyedHashConstants kConstants{
    "3a9c5e71b2d48f06c1e7a3b95d2f8064e1c7b3a9d5f20846c3e9a1b7d5f30862",
    "f00d1ba5c0de7e57a11ce5ba5eba11ed0ddba11deadbea7c0ffee15bada55e55"};

struct Case {
  std::string key, algorithm;
};

// One Python run for every case: its answers, one line each.
std::vector<std::string> PythonRegister(const std::vector<Case>& cases) {
  std::string input;
  // A tab separates the fields because one of the keys contains a space. No key may hold a tab or
  // a line break.
  for (const Case& c : cases) input += c.key + "\t" + c.algorithm + "\n";
  auto result = RunProcess({"python3", testing_support::SourceDir() + "/tests/support/keyed_register.py", kConstants.initial,
                            kConstants.taps},
                           input);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  std::vector<std::string> lines;
  std::istringstream stream(result.output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(KeyedHashTest, MatchesAnIndependentImplementation) {
  // The fourth key has 90 digits, which is 360 bits, so its last 10 digits lie beyond bit 320.
  const std::string keys[] = {
      "",
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "FEDCBA9876543210",
      std::string(90, 'a'),  // bits beyond the 320th are unused
      "not hex!",
  };
  std::vector<Case> cases;
  for (const std::string& key : keys) {
    for (const char* algorithm : {"SHA256", "SHA1", "sha256", ""}) cases.push_back({key, algorithm});
  }
  const std::vector<std::string> expected = PythonRegister(cases);
  // This must stop the test on a mismatch, since the loop below indexes both vectors with the same
  // number.
  ASSERT_EQ(expected.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::string hash;
    ASSERT_TRUE(core::ComputeKeyedHash(&hash, c.key, c.algorithm, kConstants));
    EXPECT_EQ(hash, expected[i]) << "key '" << c.key << "' algorithm '" << c.algorithm << "'";
    // A hex digit holds 4 bits, so 256 bits give 64 digits. Names other than the exact "SHA256"
    // give the 160-bit form with 40.
    EXPECT_EQ(hash.size(), c.algorithm == "SHA256" ? 64u : 40u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
}

TEST(KeyedHashTest, NonHexKeyCharactersActAsZeroBits) {
  std::string with_foreign, with_zeros;
  // The digit a is kept, and the other three characters each count as 0, which makes the key equal
  // to a000. The key a001 further down shows that the last digit does matter.
  ASSERT_TRUE(core::ComputeKeyedHash(&with_foreign, "a-zG", "SHA256", kConstants));
  ASSERT_TRUE(core::ComputeKeyedHash(&with_zeros, "a000", "SHA256", kConstants));
  EXPECT_EQ(with_foreign, with_zeros);
  std::string other_key;
  ASSERT_TRUE(core::ComputeKeyedHash(&other_key, "a001", "SHA256", kConstants));
  EXPECT_NE(other_key, with_zeros);
}

TEST(KeyedHashTest, ConstantsTooShortForTheRegisterFail) {
  // 40 digits are 160 bits, too few for the 256 that SHA256 needs.
  core::KeyedHashConstants short_taps{kConstants.initial, kConstants.taps.substr(0, 40)};
  std::string hash = "stale";
  EXPECT_FALSE(core::ComputeKeyedHash(&hash, "abcd", "SHA256", short_taps));
  EXPECT_EQ(hash, "");
  EXPECT_TRUE(core::ComputeKeyedHash(&hash, "abcd", "SHA1", short_taps));  // 160 bits need only 40 digits
}

TEST(KeyedHashTest, TakesTheConstantsFromTheSecretsFile) {
  testing_support::TempDir dir;
  platform::KeyValues values = platform::Secrets::Generate();
  values[platform::secret::kHashInitial] = kConstants.initial;
  values[platform::secret::kHashTaps] = kConstants.taps;
  ASSERT_TRUE(platform::WriteFileAtomically(dir.File("secrets"), platform::FormatKeyValues(values), 0600).ok());
  std::string from_file, given;
  ASSERT_TRUE(core::ComputeKeyedHash(&given, "beef", "SHA256", kConstants));
  {
    testing_support::ScopedEnv secrets_file(platform::kSecretsVariable, dir.File("secrets"));
    ASSERT_TRUE(core::ComputeKeyedHash(&from_file, "beef", "SHA256"));
  }
  EXPECT_EQ(from_file, given);
  testing_support::ScopedEnv missing(platform::kSecretsVariable, dir.File("none"));
  // from_file still holds the hash from the successful call, so the check after this one shows
  // that a failure clears it.
  EXPECT_FALSE(core::ComputeKeyedHash(&from_file, "beef", "SHA256"));
  EXPECT_EQ(from_file, "");
}

}  // namespace
