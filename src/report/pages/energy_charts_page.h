#pragma once
// The energy charts page's table, for callers that place it in a document
// of their own.

#include "core/xml/xml2_node.h"

namespace report::Results {

// Appends to `parent` a table with the power charts (960 x 480 pictures) of
// the first iteration of the "PR" and the "CR" scenario, whatever scenarios
// the project ran; nothing when either picture file cannot be made.
void AddEnergyCharts(core::Xml2Node parent, int project_id, double width_factor, bool fixed_image_size);

}  // namespace report::Results
