// Which key strokes are a window's accelerator: the toolkit names a
// printable key by its unshifted character ("/" for the key that types
// "?" with Shift) and hands the typed symbol over as the raw key code, as
// GTK reports it for the key maps a user may have. The table's entries
// name the character: Ctrl+Shift+? is key code 63 with Ctrl and Shift.

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/event.h>

#include "app/widgets/keyboard_stops.h"

namespace app {
namespace {

struct Stroke {
  const char* what;
  int key_code;      // as the toolkit names the key
  unsigned raw;      // the key symbol typed (X key symbols of ASCII are the character)
  bool ctrl, shift, alt;
  bool about;        // whether it is Ctrl+Shift+?
};

TEST(KeyboardStopsTest, CtrlShiftQuestionMarkIsTheTablesEntryHoweverTheToolkitNamesTheKey) {
  const wxAcceleratorEntry about(wxACCEL_CTRL | wxACCEL_SHIFT, 63, 5015);
  const wxAcceleratorEntry ctrl_a(wxACCEL_CTRL, 'A', 5015);
  const Stroke strokes[] = {
      {"the '/' key that typed '?'", '/', '?', true, true, false, true},
      {"a key map with '?' on a key of its own", '?', '?', true, true, false, true},
      {"'?' without Ctrl", '/', '?', false, true, false, false},
      {"'?' with Alt too", '/', '?', true, true, true, false},
      {"Ctrl+/ without Shift", '/', '/', true, false, false, false},
      {"Ctrl+Shift+A", 'A', 'A', true, true, false, false},
  };
  for (const Stroke& s : strokes) {
    SCOPED_TRACE(s.what);
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = s.key_code;
    event.m_rawCode = s.raw;
    event.SetControlDown(s.ctrl);
    event.SetShiftDown(s.shift);
    event.SetAltDown(s.alt);
    EXPECT_EQ(s.about, KeyboardStops::IsAccelerator(about, event));
  }
  // Ctrl+A as the toolkit names it, the raw symbol being the small letter.
  wxKeyEvent a(wxEVT_KEY_DOWN);
  a.m_keyCode = 'A';
  a.m_rawCode = 'a';
  a.SetControlDown(true);
  EXPECT_TRUE(KeyboardStops::IsAccelerator(ctrl_a, a));
  EXPECT_FALSE(KeyboardStops::IsAccelerator(about, a));
  a.SetShiftDown(true);
  EXPECT_FALSE(KeyboardStops::IsAccelerator(ctrl_a, a));
}

}  // namespace
}  // namespace app
