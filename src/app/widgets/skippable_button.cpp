/*
 * Changes the flag AcceptsFocusFromKeyboard consults and, if the GTK widget exists, its can-focus
 * property alike.
 */
#include "app/widgets/skippable_button.h"

#include <gtk/gtk.h>

namespace app {

void SkippableBitmapButton::SetKeyboardStop(bool stop) {
  keyboard_stop_ = stop;
  if (GtkWidget* widget = static_cast<GtkWidget*>(GetHandle())) gtk_widget_set_can_focus(widget, stop);
}

}  // namespace app
