#include "platform/path_inside.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files.h"
#include "support/test_environment.h"

namespace {

// A folder "box" with a file, a sub-folder, links that lead in and out, and
// a sibling whose name starts like the folder's.
class PathInsideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::MakeDirectories(At("box/sub")).ok());
    ASSERT_TRUE(platform::MakeDirectories(At("boxer")).ok());
    ASSERT_TRUE(platform::WriteFileAtomically(At("box/plugin.so"), "x").ok());
    ASSERT_TRUE(platform::WriteFileAtomically(At("box/sub/deep.so"), "x").ok());
    ASSERT_TRUE(platform::WriteFileAtomically(At("boxer/plugin.so"), "x").ok());
    ASSERT_TRUE(platform::WriteFileAtomically(At("outside.so"), "x").ok());
    ASSERT_EQ(::symlink(At("outside.so").c_str(), At("box/out-link.so").c_str()), 0);
    ASSERT_EQ(::symlink(At("box/plugin.so").c_str(), At("in-link.so").c_str()), 0);
    ASSERT_EQ(::symlink(At("box").c_str(), At("box-link").c_str()), 0);
  }
  std::string At(const std::string& relative) const { return temp_.path() + "/" + relative; }

  testing_support::TempDir temp_;
};

TEST_F(PathInsideTest, DecidesOnTheResolvedPaths) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  };
  const Case cases[] = {
      {"box/plugin.so", "box", true},
      {"box/sub/deep.so", "box", true},
      {"box/sub", "box", true},
      {"box/../box/plugin.so", "box", true},
      {"in-link.so", "box", true},           // a link from outside to a file inside
      {"box-link/plugin.so", "box", true},   // through a linked folder
      {"box/plugin.so", "box-link", true},   // the folder itself a link
      {"box/out-link.so", "box", false},     // a link inside that leads out
      {"box/../outside.so", "box", false},
      {"boxer/plugin.so", "box", false},     // a sibling whose name starts alike
      {"box", "box", false},                 // the folder is not inside itself
      {"box/missing.so", "box", false},
      {"box/plugin.so", "missing", false},
      {"box/plugin.so", "", false},
      {"", "box", false},
  };
  for (const Case& c : cases) {
    std::string path = *c.path == '\0' ? std::string() : At(c.path);
    std::string folder = *c.folder == '\0' ? std::string() : At(c.folder);
    EXPECT_EQ(platform::IsInsideFolder(path, folder), c.inside) << c.path << " in " << c.folder;
  }
  EXPECT_TRUE(platform::IsInsideFolder(At("outside.so"), "/"));
}

TEST_F(PathInsideTest, ResolvePathFollowsLinksAndIsEmptyWhenMissing) {
  EXPECT_EQ(platform::ResolvePath(At("in-link.so")), platform::ResolvePath(At("box/plugin.so")));
  EXPECT_EQ(platform::ResolvePath(At("box/plugin.so")).front(), '/');
  EXPECT_EQ(platform::ResolvePath(At("box/missing.so")), "");
  EXPECT_EQ(platform::ResolvePath(""), "");
}

}  // namespace
