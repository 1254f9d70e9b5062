// Throughput of GetFileDigest and DecryptFile on a 100 MiB file, each
// against the standard tool doing the same work on the same file:
//   GetFileDigest (SHA256)  vs  sha256sum FILE
//   GetFileDigest (SHA1)    vs  sha1sum FILE
//   DecryptFile             vs  openssl enc -d -aes-256-cbc -K .. -iv .. -in FILE -out OUT
// Each is the best of several runs (warm page cache); the ratio is ours
// divided by the tool's, and the goal is 1.2 or less. Build without the
// sanitizers for meaningful numbers.
//
// Usage: bench_crypto [size in MiB, default 100] [runs, default 5]

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/crypto/digests.h"
#include "core/crypto/file_cipher.h"
#include "platform/files.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double BestSeconds(int runs, const std::function<bool()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    if (!work()) {
      std::fprintf(stderr, "a run failed\n");
      std::exit(1);
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Runs a tool with its output thrown away; true when it exits with 0.
bool RunTool(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Hex(const unsigned char* bytes, size_t count) {
  std::string hex;
  char two[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    hex += two;
  }
  return hex;
}

void Report(const char* what, double ours, double tool, double mib) {
  std::printf("%-24s ours %7.3f s (%7.1f MiB/s)  tool %7.3f s (%7.1f MiB/s)  ratio %.2f\n", what, ours, mib / ours,
              tool, mib / tool, ours / tool);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const char* base = std::getenv("TMPDIR");
  std::string folder_pattern = std::string(base && *base ? base : "/tmp") + "/bench-crypto-XXXXXX";
  if (::mkdtemp(folder_pattern.data()) == nullptr) return 1;
  const std::string dir = folder_pattern;
  const std::string plain = dir + "/plain", protected_file = dir + "/plain.enc";

  std::string data(mib << 20, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
  if (!platform::WriteFileAtomically(plain, data).ok()) return 1;

  const core::FileCipherSecrets secrets{"0A1B2C3D4E5F60718293A4B5C", "9F8E7D6C5B4A39281706F5E4D"};
  unsigned char key[32], iv[16];
  EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), reinterpret_cast<const unsigned char*>(secrets.salt.data()),
                 reinterpret_cast<const unsigned char*>(secrets.passphrase.data()),
                 static_cast<int>(secrets.passphrase.size()), 5, key, iv);
  const std::string key_hex = Hex(key, 32), iv_hex = Hex(iv, 16);
  if (!RunTool({"openssl", "enc", "-aes-256-cbc", "-K", key_hex, "-iv", iv_hex, "-in", plain, "-out",
                protected_file})) {
    return 1;
  }

  std::string digest;
  const double size = static_cast<double>(mib);
  Report("SHA-256 digest", BestSeconds(runs, [&] { return core::GetFileDigest(&digest, plain, "SHA256"); }),
         BestSeconds(runs, [&] { return RunTool({"sha256sum", plain}); }), size);
  Report("SHA-1 digest", BestSeconds(runs, [&] { return core::GetFileDigest(&digest, plain, "SHA1"); }),
         BestSeconds(runs, [&] { return RunTool({"sha1sum", plain}); }), size);
  Report("AES-256-CBC decrypt",
         BestSeconds(runs, [&] { return core::DecryptFile(protected_file, dir + "/ours", secrets); }),
         BestSeconds(runs,
                     [&] {
                       return RunTool({"openssl", "enc", "-d", "-aes-256-cbc", "-K", key_hex, "-iv", iv_hex, "-in",
                                       protected_file, "-out", dir + "/theirs"});
                     }),
         size);

  for (const char* name : {"plain", "plain.enc", "ours", "theirs"}) ::unlink((dir + "/" + name).c_str());
  ::rmdir(dir.c_str());
  return 0;
}
