#include "app/widgets/taskbar.h"

#include <wx/menu.h>

#include "platform/thread_checks.h"

namespace app {

Taskbar::Taskbar(wxWindow* /*owner*/) {}

Taskbar::~Taskbar() = default;

void Taskbar::SetNormalIcon(const wxIcon& icon) { normal_icon_ = icon; }

void Taskbar::SetRunIcon(const wxIcon& icon) { run_icon_ = icon; }

void Taskbar::SetIdle() {
  VANTREL_ASSERT_GUI_THREAD();
  running_ = false;
  ShowCurrent(tooltip_);
}

void Taskbar::SetRunning() {
  VANTREL_ASSERT_GUI_THREAD();
  running_ = true;
  ShowCurrent(tooltip_);
}

void Taskbar::SetTooltip(const wxString& text) {
  VANTREL_ASSERT_GUI_THREAD();
  ShowCurrent(text);
  tooltip_ = text;
}

void Taskbar::ShowCurrent(const wxString& tooltip) {
  // A picture the installation lacks leaves the notification area as it
  // is: the toolkit cannot show an empty picture.
  if (CurrentIcon().IsOk()) SetIcon(CurrentIcon(), tooltip);
}

wxMenu* Taskbar::CreatePopupMenu() {
  auto* menu = new wxMenu;
  menu->Append(kStopId, "&Stop", wxEmptyString, wxITEM_NORMAL);
  menu->Enable(kStopId, running_);
  return menu;
}

}  // namespace app
