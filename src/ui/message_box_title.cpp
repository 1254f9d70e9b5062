#include "ui/message_box_title.h"

#include <gtk/gtk.h>

namespace ui {
namespace {

// Title-bar room beside the caption, in lines of the caption's height: a
// manager draws the window's icon and its minimise, maximise and close
// buttons there, each about a line high with some space around.
constexpr int kTitleBarButtonLines = 5;
constexpr int kButtonSpacing = 10;

// The width a title bar needs for `title`: the caption in bold (as title
// bars draw it), in the box's own font, which is no smaller than a title
// bar's, and its buttons beside it.
int TitleBarWidth(GtkWidget* box, const char* title) {
  PangoLayout* layout = gtk_widget_create_pango_layout(box, title);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return width + kTitleBarButtonLines * (height + kButtonSpacing);
}

// Runs as a widget is made on the screen, which the toolkit does as it
// shows a box, before it sizes and maps it.
gboolean WidenBeforeShown(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count == 0) return TRUE;
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (widget == nullptr || !GTK_IS_MESSAGE_DIALOG(widget)) return TRUE;
  const char* title = gtk_window_get_title(GTK_WINDOW(widget));
  if (title == nullptr || *title == '\0') return TRUE;
  int least = 0, natural = 0;
  gtk_widget_get_preferred_width(widget, &least, &natural);
  const int needed = TitleBarWidth(widget, title);
  if (natural < needed) gtk_widget_set_size_request(widget, needed, -1);
  return TRUE;  // stays for the next box
}

}  // namespace

MessageBoxesFitTheirTitles::MessageBoxesFitTheirTitles() {
  // Not the showing itself: its hooks run once the box is already mapped.
  hook_ =
      g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, WidenBeforeShown, nullptr, nullptr);
}

MessageBoxesFitTheirTitles::~MessageBoxesFitTheirTitles() {
  if (hook_ != 0) g_signal_remove_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), hook_);
}

}  // namespace ui
