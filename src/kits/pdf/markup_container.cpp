/*
 * Answers the layout engine's callbacks, first with measurements and then by drawing on a cairo
 * context. Text is measured and drawn through the same Layout helper, so both see the same shapes.
 * A font handle is a plain pointer to a Font that fonts_made_ owns until the container is
 * destroyed. Pictures are found by path and must have passed through load_image before they have a
 * size or can be painted. Drawing goes to the context passed in with each call, but clips go to
 * canvas_, so SetCanvas has to name that context before they take effect.
 */
#include "kits/pdf/markup_container.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>

#include "kits/pdf/markup_table.h"

namespace kits::pdf {
namespace {

int Round(double value) { return static_cast<int>(std::lround(value)); }

void SetColour(cairo_t* cr, const litehtml::web_color& colour) {
  cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0);
}

}  // namespace

// The description may still be null: create_font puts the Font under this deleter before it fills
// it in.
void MarkupContainer::FontDeleter::operator()(Font* font) const {
  if (font->description != nullptr) pango_font_description_free(font->description);
  delete font;
}

MarkupContainer::MarkupContainer(const FontSet& fonts, const std::string& family, double size_points,
                                 int width_units)
    : fonts_(fonts), family_(family), base_size_(Round(size_points * kUnitsPerPoint)), width_(width_units) {
  context_ = pango_font_map_create_context(fonts_.font_map());
  // Outline metrics: what is measured is what the PDF shows at any zoom.
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinted metrics would round advances to whole units, and the error would add up along a line.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
}

// Clips still open are undone on canvas_, so the context must still be alive and set here whenever
// clips_ is above zero.
MarkupContainer::~MarkupContainer() {
  while (clips_ > 0) del_clip();
  if (context_ != nullptr) g_object_unref(context_);
}

litehtml::uint_ptr MarkupContainer::create_font(const litehtml::tchar_t* face, int size, int weight,
                                                litehtml::font_style /*italic: the kit has no italic faces*/,
                                                unsigned int /*decoration*/, litehtml::font_metrics* fm) {
  // Only the document's families exist; any other name means the base family.
  const std::string alias = face != nullptr && fonts_.Has(face) ? face : family_;
  std::unique_ptr<Font, FontDeleter> font(new Font);
  // Weights from 600 up count as bold, and a size that is not positive means the base size.
  font->description = fonts_.Describe(alias, weight >= 600, size > 0 ? size : base_size_);
  // Reached when the base family is not registered either.
  if (font->description == nullptr) font->description = pango_font_description_from_string("sans");
  PangoFontMetrics* metrics = pango_context_get_metrics(context_, font->description, nullptr);
  // Ascent and descent are rounded one by one and the height is their sum, so the baseline
  // draw_text works out falls on a whole unit: 10.6 and 2.6 give 11 + 3 = 14, not 13.
  font->ascent = Round(pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE));
  font->descent = Round(pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE));
  pango_font_metrics_unref(metrics);
  if (fm != nullptr) {
    fm->ascent = font->ascent;
    fm->descent = font->descent;
    fm->height = font->ascent + font->descent;
    fm->x_height = font->ascent / 2;
    fm->draw_spaces = false;
  }
  // The handle is the address of the Font itself, not of its slot, so it stays valid when the
  // vector grows.
  fonts_made_.push_back(std::move(font));
  return reinterpret_cast<litehtml::uint_ptr>(fonts_made_.back().get());
}

// Each call makes one more font, which is kept like any other.
int MarkupContainer::BaseLineHeight() {
  litehtml::font_metrics metrics;
  create_font(family_.c_str(), base_size_, 400, litehtml::fontStyleNormal, 0, &metrics);
  return metrics.height;
}

// The caller owns the layout and releases it with g_object_unref.
PangoLayout* MarkupContainer::Layout(const char* text, const Font& font) const {
  PangoLayout* layout = pango_layout_new(context_);
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_text(layout, text, -1);
  return layout;
}

int MarkupContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) {
  PangoLayout* layout = Layout(text, *reinterpret_cast<Font*>(handle));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  // Rounded up, so that a text is not given less room than it needs: 10.2 units become 11.
  return static_cast<int>(std::ceil(logical.width / double(PANGO_SCALE)));
}

void MarkupContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                                litehtml::web_color colour, const litehtml::position& pos) {
  cairo_t* cr = reinterpret_cast<cairo_t*>(hdc);
  const Font& font = *reinterpret_cast<Font*>(handle);
  PangoLayout* layout = Layout(text, font);
  // The engine gives the text's box; the baseline sits the descent above its bottom.
  const double baseline = pos.bottom() - font.descent;
  cairo_save(cr);
  SetColour(cr, colour);
  // Pango draws from the layout's top, so its own baseline is taken off. With a box bottom of 114,
  // a descent of 3 and a layout baseline of 10.6, the top goes to 111 - 10.6 = 100.4.
  cairo_move_to(cr, pos.left(), baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

void MarkupContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* /*baseurl*/,
                                 bool /*redraw_on_ready*/) {
  // Each path is read once. An unreadable picture is stored as null, which also counts as seen and
  // is not tried again.
  if (src == nullptr || images_.count(src) > 0) return;
  Surface surface(cairo_image_surface_create_from_png(src));
  // A picture that cannot be read takes the size the markup gives it and stays blank.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) surface.reset();
  images_[src] = std::move(surface);
}

void MarkupContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* /*baseurl*/,
                                     litehtml::size& sz) {
  // Zero is the answer for a null path, a picture not loaded and one that could not be read.
  sz.width = sz.height = 0;
  auto it = src != nullptr ? images_.find(src) : images_.end();
  if (it == images_.end() || !it->second) return;
  // A picture's pixels count as points, like the kit's other lengths.
  sz.width = cairo_image_surface_get_width(it->second.get()) * kUnitsPerPoint;
  sz.height = cairo_image_surface_get_height(it->second.get()) * kUnitsPerPoint;
}

void MarkupContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  cairo_t* cr = reinterpret_cast<cairo_t*>(hdc);
  cairo_save(cr);
  // cairo_paint fills everything inside the clip, so without this box the colour would cover the
  // whole page.
  cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
  cairo_clip(cr);
  if (bg.color.alpha > 0) {
    SetColour(cr, bg.color);
    cairo_paint(cr);
  }
  auto it = images_.find(bg.image);
  // A size of zero would give cairo_scale a zero factor, which puts the context in an error state
  // that stops all later drawing.
  if (!bg.image.empty() && it != images_.end() && it->second && bg.image_size.width > 0 &&
      bg.image_size.height > 0) {
    cairo_surface_t* image = it->second.get();
    // Moved before it is scaled, so the position stays in layout units; a picture 200 pixels wide
    // shown 100 units wide is scaled by 0.5. The source is set last because it takes the
    // transformation in force at that moment. It is painted once and not repeated.
    cairo_translate(cr, bg.position_x, bg.position_y);
    cairo_scale(cr, bg.image_size.width / double(cairo_image_surface_get_width(image)),
                bg.image_size.height / double(cairo_image_surface_get_height(image)));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

void MarkupContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                   const litehtml::position& box, bool /*root*/) {
  cairo_t* cr = reinterpret_cast<cairo_t*>(hdc);
  // Sides are plain filled rectangles, solid for any style but none and hidden. They overlap at
  // the corners, where the left and right sides, drawn last, cover the top and bottom ones.
  auto side = [cr](const litehtml::border& border, double x, double y, double w, double h) {
    if (border.width <= 0 || border.style == litehtml::border_style_none ||
        border.style == litehtml::border_style_hidden) {
      return;
    }
    SetColour(cr, border.color);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  };
  cairo_save(cr);
  side(borders.top, box.x, box.y, box.width, borders.top.width);
  side(borders.bottom, box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width);
  side(borders.left, box.x, box.y, borders.left.width, box.height);
  side(borders.right, box.right() - borders.right.width, box.y, borders.right.width, box.height);
  cairo_restore(cr);
}

void MarkupContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& /*radius*/,
                               bool /*valid_x*/, bool /*valid_y*/) {
  // Without a canvas nothing is saved or counted, so the matching del_clip does nothing either.
  if (canvas_ == nullptr) return;
  cairo_save(canvas_);
  cairo_rectangle(canvas_, pos.x, pos.y, pos.width, pos.height);
  // A new clip only narrows the one in force; going back to the wider one takes the cairo_restore
  // in del_clip.
  cairo_clip(canvas_);
  ++clips_;
}

void MarkupContainer::del_clip() {
  // The count keeps this from restoring a state that set_clip did not save.
  if (canvas_ == nullptr || clips_ == 0) return;
  cairo_restore(canvas_);
  --clips_;
}

void MarkupContainer::get_client_rect(litehtml::position& client) const {
  // Only the width matters to the layout; pages are cut afterwards.
  client = litehtml::position(0, 0, width_, width_);
}

std::shared_ptr<litehtml::element> MarkupContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                   const litehtml::string_map& /*attributes*/,
                                                                   const std::shared_ptr<litehtml::document>& doc) {
  // Tables are replaced by the kit's own element; the comparison is exact, so the tag must be in
  // lower case.
  if (tag_name != nullptr && std::strcmp(tag_name, "table") == 0) return std::make_shared<MarkupTable>(doc);
  return nullptr;  // the engine's own element
}

void MarkupContainer::get_media_features(litehtml::media_features& media) const {
  // Makes style rules for print apply rather than those for screens.
  media.type = litehtml::media_type_print;
  media.width = media.device_width = width_;
  media.height = media.device_height = width_;
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  // Dots per inch: 72 points to the inch, each kUnitsPerPoint units.
  media.resolution = 72 * kUnitsPerPoint;
}

void MarkupContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "en";
  culture = "";
}

}  // namespace kits::pdf
