// The suite runs with the toolkit initialised (threads, image handlers), as
// the program does, but without any window.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 2;
  wxImage::AddHandler(new wxPNGHandler);
  return RUN_ALL_TESTS();
}
