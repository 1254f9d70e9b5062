// PdfDocument::WriteXml: the markup writer. The markup becomes HTML for the
// layout engine (markup_html.h), which lays it out once at the width left on
// the line through our container (markup_container.h); the laid-out strip is
// then cut into pages between table rows (markup_pages.h) and each piece is
// drawn on its page, translated and clipped.

#include <litehtml/litehtml.h>

#include <cmath>

#include "kits/pdf/markup_container.h"
#include "kits/pdf/markup_html.h"
#include "kits/pdf/markup_pages.h"
#include "kits/pdf/markup_style.h"
#include "kits/pdf/pdf_document.h"

namespace kits::pdf {

bool PdfDocument::WriteXml(const std::string& markup) {
  if (closed_) {
    error_ = "the document was already saved";
    return false;
  }
  // The first page starts at the left margin.
  const double x = page_ == 0 ? left_margin_ : x_;
  const int width = static_cast<int>(std::floor((page_width_ - right_margin_ - x) * k_ * kUnitsPerPoint));
  if (width <= 0) {
    error_ = "no room left on the line for the markup";
    return false;
  }
  std::string html;
  if (!MarkupToHtml(markup, width, &html, &error_)) return false;
  if (page_ == 0) AddPage();
  const double left_pt = x_ * k_;
  MarkupContainer container(fonts_, family_, font_size_, width);
  litehtml::context context;
  context.load_master_stylesheet(kMarkupStyleSheet);
  litehtml::document::ptr doc = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
  if (!doc) {
    error_ = "the layout engine refused the markup";
    return false;
  }
  doc->render(width);
  const int height = doc->height();

  // Rooms in units; a page with (nearly) no room at all is not paged.
  const double bottom = page_height_ - break_margin_;
  const int page_room = static_cast<int>(std::floor((bottom - top_margin_) * k_ * kUnitsPerPoint));
  const bool paged = auto_break_ && page_room >= kUnitsPerPoint * 12;
  const int first_room = paged ? static_cast<int>(std::floor((bottom - y_) * k_ * kUnitsPerPoint)) : height;
  const bool fresh = y_ <= top_margin_ + 1e-6;
  const std::vector<Slice> slices =
      CutIntoPages(paged ? BreakOffsets(*doc, page_room) : std::vector<int>{}, height, first_room, fresh, page_room);

  for (const Slice& slice : slices) {
    const double top_pt = y_ * k_;
    const double slice_pt = (slice.bottom - slice.top) / double(kUnitsPerPoint);
    if (slice.bottom > slice.top) {
      cairo_save(cr_);
      cairo_rectangle(cr_, 0, top_pt, page_width_ * k_, slice_pt);
      cairo_clip(cr_);
      cairo_translate(cr_, left_pt, top_pt);
      cairo_scale(cr_, 1.0 / kUnitsPerPoint, 1.0 / kUnitsPerPoint);
      cairo_translate(cr_, 0, -slice.top);
      container.SetCanvas(cr_);
      litehtml::position clip(0, slice.top, width, slice.bottom - slice.top);
      doc->draw(reinterpret_cast<litehtml::uint_ptr>(cr_), 0, 0, &clip);
      container.SetCanvas(nullptr);
      cairo_restore(cr_);
    }
    if (slice.page_break_after) {
      // The next page runs the footer and header hooks, which may move the position.
      AddPage();
    } else {
      y_ += slice_pt / k_;
    }
  }
  x_ = left_margin_;
  last_h_ = container.BaseLineHeight() / double(kUnitsPerPoint) / k_;
  return true;
}

}  // namespace kits::pdf
