#pragma once
// The desktop toolkit's message boxes are as wide as their message: a box
// with a short message and a longer caption would leave a window manager
// too little title bar for the caption, which it cuts. While an object of
// this class lives, every message box the toolkit shows is made, before it
// is shown, at least as wide as its caption and the title bar's buttons
// need. GUI thread only.

namespace ui {

class MessageBoxesFitTheirTitles {
 public:
  MessageBoxesFitTheirTitles();
  ~MessageBoxesFitTheirTitles();
  MessageBoxesFitTheirTitles(const MessageBoxesFitTheirTitles&) = delete;
  MessageBoxesFitTheirTitles& operator=(const MessageBoxesFitTheirTitles&) = delete;

 private:
  unsigned long hook_ = 0;
};

}  // namespace ui
