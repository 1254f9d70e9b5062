#pragma once
// Dragging a window by its face: between a left-button press on the face
// and its release, the window follows the pointer so that the point
// pressed stays under it. The window moves by the pointer's way from the
// press on its own position at the press, so whatever frame a window
// manager draws around it (or none) is neither added nor lost.

#include <wx/gdicmn.h>

class wxMouseEvent;
class wxTopLevelWindow;

namespace app {

class FaceDrag {
 public:
  // A left-button press on the window's face: takes the mouse and starts.
  void Press(wxTopLevelWindow* window, const wxMouseEvent& event);
  // A motion: moves the window along while a drag goes on.
  void Follow(wxTopLevelWindow* window, const wxMouseEvent& event);
  // The release: the window stands where the pointer let go, and the drag
  // ends.
  void Release(wxTopLevelWindow* window, const wxMouseEvent& event);
  // The mouse taken away: the drag ends where the window stands.
  void Abandon(wxTopLevelWindow* window);

  bool dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  // The pointer's place on the screen and the window's at the press.
  wxPoint pointer_at_press_;
  wxPoint window_at_press_;
};

}  // namespace app
