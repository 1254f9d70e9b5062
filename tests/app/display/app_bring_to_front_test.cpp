// Another program's window comes to the front by its title: on a display
// without a window manager it is raised and takes the input focus, as
// xdotool sees it.

#include <gtest/gtest.h>
#include <unistd.h>

#include "app_display_support.h"
#include "platform/bring_window_to_front.h"

namespace app_test {
namespace {

TEST(BringWindowToFrontTest, FindsAnotherProgramsWindowByItsExactTitle) {
  const std::string wanted = "Front Test " + std::to_string(::getpid());
  const std::string other = "Other Window " + std::to_string(::getpid());
  BackgroundProcess first({"xlogo", "-title", wanted});
  BackgroundProcess second({"xlogo", "-title", other});
  const std::string wanted_id = WaitForWindow(wanted);
  const std::string other_id = WaitForWindow(other);
  ASSERT_FALSE(wanted_id.empty());
  ASSERT_FALSE(other_id.empty());

  struct Case {
    std::string title;
    bool found;
    std::string focused;  // the window that has the focus afterwards
  } cases[] = {
      {wanted, true, wanted_id},
      {other, true, other_id},
      {"Front Test", false, other_id},         // a prefix is another title
      {wanted + " ", false, other_id},         // so is a longer one
      {"no such window here", false, other_id},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.found, platform::BringWindowToFront(c.title)) << c.title;
    EXPECT_EQ(c.focused, FocusedWindow()) << c.title;
  }
}

}  // namespace
}  // namespace app_test
