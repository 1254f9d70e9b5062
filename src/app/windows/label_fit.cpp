/*
 * Sizes labels by measuring their text with their own font, then shortens boxes that overlap a
 * lower label, comparing each see-through label with its siblings.
 */
#include "app/windows/label_fit.h"

#include <wx/dcclient.h>

#include "app/widgets/static_text_transparent.h"

namespace app {

void FitLabelToText(wxWindow* label) {
  wxClientDC dc(label);
  dc.SetFont(label->GetFont());
  label->SetSize(dc.GetTextExtent(label->GetLabel()));
}

void EndLabelsAboveTheirNeighbours(wxWindow* panel) {
  for (wxWindow* upper : panel->GetChildren()) {
    if (dynamic_cast<wxStaticTextTransparent*>(upper) == nullptr) continue;
    wxRect box = upper->GetRect();
    int descent = 0;
    const wxFont font = upper->GetFont();
    upper->GetTextExtent(upper->GetLabel(), nullptr, nullptr, &descent, nullptr, &font);
    for (wxWindow* lower : panel->GetChildren()) {
      if (lower == upper || dynamic_cast<wxStaticTextTransparent*>(lower) == nullptr) continue;
      const wxRect below = lower->GetRect();
      if (below.y <= box.y || !box.Intersects(below)) continue;
      // The rows shared with the lower box: a box at y 10, 30 high, over one at y 36 gives 4, so
      // with a descent of 5 its height becomes 26.
      const int cut = box.GetBottom() + 1 - below.y;
      if (cut <= descent) box.height = below.y - box.y;
    }
    upper->SetSize(box);
  }
}

}  // namespace app
