#pragma once
// Sizes the labels of a picture face to their texts. A see-through label
// paints the face's picture over its whole box, so a box wider or taller
// than its text would cover its neighbours with a plate of the face.

#include <wx/window.h>

namespace app {

// The label's box becomes its label's extent in its font (one text run).
void FitLabelToText(wxWindow* label);

// Where the box of a label on `panel` reaches into the box of a label
// below it, it ends where that one begins, as long as the part cut off lies
// below the upper label's baseline (its font's descent): a large line set
// close above a small one keeps every glyph above the baseline.
void EndLabelsAboveTheirNeighbours(wxWindow* panel);

}  // namespace app
