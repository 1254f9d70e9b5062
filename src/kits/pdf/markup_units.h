#pragma once

namespace kits::pdf {

// Layout units per point for the markup writer: the layout engine measures in
// whole units, so a unit of a quarter point keeps its rounding invisible.
constexpr int kUnitsPerPoint = 4;

}  // namespace kits::pdf
