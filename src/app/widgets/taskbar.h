#pragma once
// The program's icon in the desktop's notification area: the normal picture
// while idle, the run picture during a run, a tooltip with the run's state
// and a menu with one command, "&Stop", enabled only during a run. The
// command is a menu event with kStopId that no handler of the icon takes, so
// the toolkit hands it on to the application object.
//
// Where the desktop has no notification area (a bare X server) the icon is
// simply not shown; every operation still keeps its state. GUI thread only.

#include <wx/icon.h>
#include <wx/string.h>
#include <wx/taskbar.h>

class wxMenu;
class wxWindow;

namespace app {

class Taskbar : public wxTaskBarIcon {
 public:
  static constexpr int kStopId = 0;

  // The owner window is not kept.
  explicit Taskbar(wxWindow* owner);
  ~Taskbar() override;

  // Store a copy of the picture; nothing is shown.
  void SetNormalIcon(const wxIcon& icon);
  void SetRunIcon(const wxIcon& icon);
  // Show the normal (idle) or run picture with the stored tooltip.
  void SetIdle();
  void SetRunning();
  // Shows the current picture again with the new tooltip, and stores it.
  void SetTooltip(const wxString& text);

  bool IsRunning() const { return running_; }
  const wxString& GetTooltip() const { return tooltip_; }

  // The icon's menu, made anew each time the user asks for it; the toolkit
  // shows and deletes it.
  wxMenu* CreatePopupMenu() override;

 private:
  const wxIcon& CurrentIcon() const { return running_ ? run_icon_ : normal_icon_; }
  void ShowCurrent(const wxString& tooltip);

  wxIcon normal_icon_;
  wxIcon run_icon_;
  wxString tooltip_;
  bool running_ = false;
};

}  // namespace app
