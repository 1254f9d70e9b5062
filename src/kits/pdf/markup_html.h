#pragma once
// The first step of the markup writer: the report's markup arrives as XML
// (a sequence of elements without an enclosing root). It is parsed strictly
// and re-written as HTML for the layout engine, with every attribute the
// engine would ignore or misread handed over as CSS in layout units: sizes in
// points, "center" as a vertical alignment, cell padding and spacing, column
// widths, colours. A table never grows past the room it is laid out in: its
// columns shrink to fit its own width, and that width to the room. Only the
// elements and attributes the kit knows pass; the text of an unknown element
// is kept without its tag.

#include <string>

#include "kits/pdf/markup_units.h"

namespace kits::pdf {

// Turns `markup` into an HTML document to be laid out `width_units` wide.
// False, with the reason in `error`, when the markup is not well-formed XML.
bool MarkupToHtml(const std::string& markup, int width_units, std::string* html, std::string* error);

}  // namespace kits::pdf
