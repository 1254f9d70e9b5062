/*
 * Scans the picture row by row into one region per row that has kept pixels, then unites
 * neighbouring regions in passes until one is left.
 */
#include "app/widgets/window_shape.h"

#include <vector>

namespace app {

wxRegion ShapeOfPicture(const wxImage& picture, const wxColour& clear) {
  if (!picture.IsOk()) return wxRegion();
  const int width = picture.GetWidth();
  const int height = picture.GetHeight();
  const unsigned char* rgb = picture.GetData();
  const unsigned char r = clear.Red(), g = clear.Green(), b = clear.Blue();
  // One region per row; uniting one run at a time into a growing region
  // costs the region's size at every step.
  std::vector<wxRegion> rows;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = rgb + static_cast<long>(y) * width * 3;
    wxRegion line;
    for (int x = 0; x < width;) {
      const int start = x;
      while (x < width && !(row[x * 3] == r && row[x * 3 + 1] == g && row[x * 3 + 2] == b)) ++x;
      if (x > start) line.Union(start, y, x - start, 1);
      // The pixel at x ended the run, so it is skipped: with kept pixels at 0, 1 and 3 of a row,
      // the runs are (0, 2) and (3, 1).
      ++x;
    }
    if (!line.IsEmpty()) rows.push_back(line);
  }
  while (rows.size() > 1) {
    std::vector<wxRegion> merged;
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
      wxRegion both = rows[i];
      both.Union(rows[i + 1]);
      merged.push_back(both);
    }
    // An odd last region passes on unmerged: 5 become 3, then 2, then 1.
    if (rows.size() % 2 == 1) merged.push_back(rows.back());
    rows.swap(merged);
  }
  return rows.empty() ? wxRegion() : rows.front();
}

}  // namespace app
