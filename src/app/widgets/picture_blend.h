#pragma once
// The see-through buttons' picture rule: a button picture laid over the part
// of the window's face beneath it. A pure function of pictures so the exact
// arithmetic can be checked pixel by pixel without a screen.

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace app {

// Lays `foreground` over the part of `background` under `area` (`area` in
// the background's coordinates) and returns a `area.width` x `area.height`
// picture with an alpha channel.
//
// The background counts as opaque black wherever `area` reaches past it (or
// everywhere when it is invalid); a picture without an alpha channel counts
// as opaque. A foreground smaller than `area` is transparent where it has no
// pixels. The arithmetic mixes single and double precision exactly as the
// buttons have always been drawn, and cuts every channel toward zero: alpha
// 128 red over opaque white gives (255, 126, 126).
wxImage BlendPictureOver(const wxImage& background, const wxRect& area, const wxImage& foreground);

}  // namespace app
