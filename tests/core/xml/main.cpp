// The XML suite's start-up: the toolkit's base services for logging and
// pictures, and their clean-up so that the leak checker sees none of them.

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int result;
  {
    wxInitializer toolkit;
    if (!toolkit.IsOk()) return 1;
    result = RUN_ALL_TESTS();
    wxImage::CleanUpHandlers();
    delete wxLog::SetActiveTarget(nullptr);
  }
  return result;
}
