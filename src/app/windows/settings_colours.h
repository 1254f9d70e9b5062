#pragma once
// The settings window's colours.

#include <wx/colour.h>

namespace app {
namespace colours {

const wxColour kBrand(97, 185, 249);      // brand name, back caption, fields, selected tab
const wxColour kVersion(156, 162, 169);   // version line
const wxColour kTitle(115, 124, 179);     // window title
const wxColour kOption(122, 131, 142);    // option labels; the meter's text once one is found
const wxColour kNoMeter(220, 223, 226);   // the energy option while no meter is found
const wxColour kItem(108, 122, 137);      // item names and tabs not selected

}  // namespace colours
}  // namespace app
