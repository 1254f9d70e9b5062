#pragma once
// The PDF kit's document: pages drawn through cairo's PDF surface, text laid
// out and shaped by pango with fonts embedded as subsets, and on saving the
// attachments and protection applied through qpdf (see pdf_finisher.h).
//
// Lengths are in the document's unit; the position (x, y) is measured from
// the top-left corner of the page. A subclass may override Header and Footer,
// which run at the start and end of every page. Failures are values: the
// operations that can fail return false and leave the reason in LastError().
// A document is used from one thread at a time.

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <vector>

#include "kits/pdf/font_set.h"
#include "kits/pdf/pdf_finisher.h"

namespace kits::pdf {

enum class Orientation { kPortrait, kLandscape };
enum class PaperSize { kLetter, kA4 };

class PdfDocument {
 public:
  // `unit` is "pt", "mm", "cm" or "in" (anything else counts as "pt").
  PdfDocument(Orientation orientation = Orientation::kPortrait, const std::string& unit = "mm",
              PaperSize paper = PaperSize::kA4);
  virtual ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Per-page hooks; both write nothing unless overridden.
  virtual void Header() {}
  virtual void Footer() {}

  // Pages. AddPage ends the current page (running Footer) and opens the next
  // (running Header); the position goes to the top-left margin corner.
  void AddPage();
  int PageNo() const { return page_; }
  void SetAliasNbPages(const std::string& alias) { nb_alias_ = alias; }

  // Geometry, in the document's unit.
  double GetPageWidth() const { return page_width_; }
  double GetPageHeight() const { return page_height_; }
  double GetLeftMargin() const { return left_margin_; }
  double GetRightMargin() const { return right_margin_; }
  double GetTopMargin() const { return top_margin_; }
  double GetBreakMargin() const { return break_margin_; }
  void SetMargins(double left, double top, double right);
  void SetAutoPageBreak(bool on, double margin);

  // Position. A negative x or y counts from the right or bottom edge;
  // SetY also moves x to the left margin.
  double GetX() const { return x_; }
  double GetY() const { return y_; }
  void SetX(double x);
  void SetY(double y);
  void SetXY(double x, double y);
  // A line feed: x to the left margin, y down by `h`, or by the height of the
  // last cell written when `h` is negative.
  void Ln(double h = -1);

  // Fonts. AddFont registers the face a font-description file names under a
  // family alias and a style ("" or "B"). SetFont fails for an alias never
  // added; asking for bold where only a regular face exists uses the regular.
  bool AddFont(const std::string& family, const std::string& style, const std::string& description_file);
  bool SetFont(const std::string& family, const std::string& style = "", double size = 0);
  void SetFontSize(double size);
  const std::string& GetFontFamily() const { return family_; }
  bool IsBold() const { return bold_; }
  double GetFontSize() const { return font_size_; }

  void SetTextColour(int grey) { SetTextColour(grey, grey, grey); }
  void SetTextColour(int red, int green, int blue);
  void SetFillColour(int red, int green, int blue);

  // A cell of width w (0: to the right margin) and height h with one line of
  // text. border: "" none, "1" frame. ln: 0 to the right, 1 to the start of
  // the next line, 2 below. align: "L", "C" or "R". Breaks the page first
  // when the cell would cross the break margin.
  void Cell(double w, double h, const std::string& text, const std::string& border = "", int ln = 0,
            const std::string& align = "L", bool fill = false, const std::string& link = "");
  // Width of `text` in the current font, in the document's unit.
  double GetStringWidth(const std::string& text);

  // The markup writer: lays out the limited markup the report writes (XML
  // text of the elements h1-h3, br, table, colgroup, col, tbody, tr, td, font,
  // b and img, without an enclosing root) from the current position, in the
  // current font family and size, breaking pages between table rows, and
  // leaves the position below what it wrote. Lengths in the markup are in
  // points. False, with nothing drawn, when the markup is not well-formed.
  bool WriteXml(const std::string& markup);

  // Document information.
  void SetTitle(const std::string& title) { title_ = title; }
  void SetAuthor(const std::string& author) { author_ = author; }
  void SetCreator(const std::string& creator) { creator_ = creator; }

  // Protection applied on saving: permissions are Permission bits; the
  // passwords are taken as given and stored nowhere but in this object.
  void SetProtection(int permissions, const std::string& user_password, const std::string& owner_password,
                     EncryptionMethod method = EncryptionMethod::kAesV2, int key_length = 128);

  // Embeds the file's current bytes under `name`. False when it cannot be read.
  bool AttachFile(const std::string& file, const std::string& name, const std::string& description);

  // Ends the last page and writes the document to `path`, which must not
  // exist yet (nothing is replaced). The file appears complete or not at
  // all (FinishPdf, which passes the bytes to `before_placing` first). The
  // document is closed afterwards: a second call fails.
  bool SaveAsFile(const std::string& path, const BeforePlacing& before_placing = nullptr);

  const std::string& LastError() const { return error_; }

  // For the markup writer and subclasses: the drawing context of the open
  // page (in points), the fonts, and the unit's size in points.
  cairo_t* cairo() const { return cr_; }
  const FontSet& fonts() const { return fonts_; }
  double ScaleFactor() const { return k_; }
  // A pango layout for `text` in the current font and colour setting.
  PangoLayout* NewLayout(const std::string& text) const;
  void SetTextSource() const;
  bool InFooter() const { return in_footer_; }

 private:
  static cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length);
  void EndPage();
  void Close();

  double k_ = 1.0;  // points per unit
  double page_width_ = 0, page_height_ = 0;
  double left_margin_ = 0, top_margin_ = 0, right_margin_ = 0, break_margin_ = 0;
  bool auto_break_ = true;
  double x_ = 0, y_ = 0, last_h_ = 0;
  int page_ = 0;
  bool in_footer_ = false;
  bool closed_ = false;

  FontSet fonts_;
  std::string family_;
  bool bold_ = false;
  double font_size_ = 12;
  double text_rgb_[3] = {0, 0, 0};
  double fill_rgb_[3] = {1, 1, 1};

  std::string nb_alias_;
  std::string title_, author_, creator_;
  std::unique_ptr<Protection> protection_;
  std::vector<Attachment> attachments_;

  std::string bytes_;  // what cairo has written so far
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::string error_;
};

}  // namespace kits::pdf
