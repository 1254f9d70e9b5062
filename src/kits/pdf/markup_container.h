#pragma once
// The layout engine's view of the PDF page: it measures and draws text with
// pango in the document's own fonts (so what is embedded is the report's
// faces, never the host's), and draws backgrounds, borders and pictures with
// cairo. Everything the engine sees is in layout units (kUnitsPerPoint to the
// point); the cairo context it draws on is scaled to match.

#include <cairo.h>
#include <litehtml/litehtml.h>
#include <pango/pango.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kits/pdf/font_set.h"
#include "kits/pdf/markup_units.h"

namespace kits::pdf {

class MarkupContainer : public litehtml::document_container {
 public:
  // `family` and `size_points` are the base font of the markup; `width_units`
  // is the width the markup is laid out to.
  MarkupContainer(const FontSet& fonts, const std::string& family, double size_points, int width_units);
  ~MarkupContainer();
  MarkupContainer(const MarkupContainer&) = delete;
  MarkupContainer& operator=(const MarkupContainer&) = delete;

  // The context the engine draws on next (clips need it).
  void SetCanvas(cairo_t* cr) { canvas_ = cr; }
  // Height of one line of the base font, in units.
  int BaseLineHeight();

  litehtml::uint_ptr create_font(const litehtml::tchar_t* face, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override { return pt * kUnitsPerPoint; }
  int get_default_font_size() const override { return base_size_; }
  const litehtml::tchar_t* get_default_font_name() const override { return family_.c_str(); }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  // The markup never names a style sheet to load.
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

 private:
  struct Font {
    PangoFontDescription* description = nullptr;
    int ascent = 0;
    int descent = 0;
  };
  struct FontDeleter {
    void operator()(Font* font) const;
  };
  struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  };
  using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

  PangoLayout* Layout(const char* text, const Font& font) const;

  const FontSet& fonts_;
  std::string family_;
  int base_size_;
  int width_;
  PangoContext* context_ = nullptr;
  std::vector<std::unique_ptr<Font, FontDeleter>> fonts_made_;
  std::map<std::string, Surface> images_;  // by path; null when unreadable
  cairo_t* canvas_ = nullptr;
  int clips_ = 0;  // cairo states saved by set_clip
};

}  // namespace kits::pdf
