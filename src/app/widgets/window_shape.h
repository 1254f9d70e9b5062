#pragma once
// A shaped window's outline from its crop picture: every pixel that is not
// of the clear colour belongs to the window. The same region the toolkit
// makes from a bitmap (row by row, runs of kept pixels), read straight from
// the picture and united pairwise, which keeps a large picture's outline
// cheap to build.

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/region.h>

namespace app {

// The pixels of `picture` whose colour is not exactly `clear`; empty for an
// invalid picture.
wxRegion ShapeOfPicture(const wxImage& picture, const wxColour& clear);

}  // namespace app
