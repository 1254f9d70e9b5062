/*
 * Draws pages through cairo into an in-memory PDF and hands the bytes to FinishPdf on saving.
 * Positions, margins and sizes are kept in the caller's unit and multiplied by k_ into points when
 * something is drawn; font sizes stay in points. A cursor, x_ and y_, moves with each cell, and
 * AddPage ends the current page before it starts the next, running the footer and header hooks.
 * Attachments and protection are only stored until the save. Saving closes the document, so
 * everything has to be drawn and attached before it.
 */
#include "kits/pdf/pdf_document.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include "platform/files.h"

namespace kits::pdf {
namespace {

// An unrecognised unit counts as points, with a factor of 1.
double PointsPerUnit(const std::string& unit) {
  if (unit == "mm") return 72.0 / 25.4;
  if (unit == "cm") return 72.0 / 2.54;
  if (unit == "in") return 72.0;
  return 1.0;
}

}  // namespace

PdfDocument::PdfDocument(Orientation orientation, const std::string& unit, PaperSize paper) : k_(PointsPerUnit(unit)) {
  double width_pt = paper == PaperSize::kLetter ? 612.0 : 595.28;
  double height_pt = paper == PaperSize::kLetter ? 792.0 : 841.89;
  if (orientation == Orientation::kLandscape) std::swap(width_pt, height_pt);
  // With "mm", k_ is about 2.835, so 595.28 points become a page width of about 210.
  page_width_ = width_pt / k_;
  page_height_ = height_pt / k_;
  // 1 cm margins; pages break 2 cm above the bottom edge.
  const double cm = 72.0 / 2.54 / k_;
  left_margin_ = top_margin_ = right_margin_ = cm;
  break_margin_ = 2 * cm;
  x_ = left_margin_;
  y_ = top_margin_;
  surface_ = cairo_pdf_surface_create_for_stream(&PdfDocument::Collect, this, width_pt, height_pt);
  cr_ = cairo_create(surface_);
}

PdfDocument::~PdfDocument() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// Cairo delivers the PDF in pieces, so each is appended; bytes_ is complete only once Close has
// finished the surface.
cairo_status_t PdfDocument::Collect(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<PdfDocument*>(closure)->bytes_.append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void PdfDocument::SetMargins(double left, double top, double right) {
  left_margin_ = left;
  top_margin_ = top;
  right_margin_ = right;
}

void PdfDocument::SetAutoPageBreak(bool on, double margin) {
  auto_break_ = on;
  break_margin_ = margin;
}

void PdfDocument::EndPage() {
  // The footer usually writes below the break line. The flag keeps Cell from breaking the page
  // there, which would call AddPage and EndPage again without end.
  in_footer_ = true;
  Footer();
  in_footer_ = false;
  cairo_show_page(cr_);
}

void PdfDocument::AddPage() {
  if (closed_) return;
  if (page_ > 0) EndPage();
  ++page_;
  x_ = left_margin_;
  // The cursor is reset before the header runs, so whatever the header moves stays in force for
  // the body.
  y_ = top_margin_;
  Header();
}

// A negative value counts from the right edge: -15 on a page 210 wide gives 195.
void PdfDocument::SetX(double x) { x_ = x >= 0 ? x : page_width_ + x; }

void PdfDocument::SetY(double y) {
  x_ = left_margin_;
  y_ = y >= 0 ? y : page_height_ + y;
}

void PdfDocument::SetXY(double x, double y) {
  // SetY goes first because it also returns x_ to the left margin and would undo SetX.
  SetY(y);
  SetX(x);
}

void PdfDocument::Ln(double h) {
  x_ = left_margin_;
  // A negative height repeats the height of the last cell or markup block.
  y_ += h < 0 ? last_h_ : h;
}

bool PdfDocument::AddFont(const std::string& family, const std::string& style, const std::string& description_file) {
  return fonts_.Add(family, style, description_file, &error_);
}

// An unknown family leaves the current font as it was. Only a 'B' in the style has an effect, and
// a size of zero or less keeps the present one.
bool PdfDocument::SetFont(const std::string& family, const std::string& style, double size) {
  if (!fonts_.Has(family)) {
    error_ = "font family '" + family + "' was never added";
    return false;
  }
  family_ = family;
  bold_ = style.find('B') != std::string::npos;
  if (size > 0) font_size_ = size;
  return true;
}

void PdfDocument::SetFontSize(double size) {
  if (size > 0) font_size_ = size;
}

void PdfDocument::SetTextColour(int red, int green, int blue) {
  text_rgb_[0] = red / 255.0;
  text_rgb_[1] = green / 255.0;
  text_rgb_[2] = blue / 255.0;
}

void PdfDocument::SetFillColour(int red, int green, int blue) {
  fill_rgb_[0] = red / 255.0;
  fill_rgb_[1] = green / 255.0;
  fill_rgb_[2] = blue / 255.0;
}

void PdfDocument::SetTextSource() const { cairo_set_source_rgb(cr_, text_rgb_[0], text_rgb_[1], text_rgb_[2]); }

// The caller owns the layout and must release it with g_object_unref.
PangoLayout* PdfDocument::NewLayout(const std::string& text) const {
  PangoLayout* layout = pango_cairo_create_layout(cr_);
  // Outline metrics: what is measured is what the PDF shows at any zoom.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  PangoContext* context = pango_layout_get_context(layout);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_font_map(context, fonts_.font_map());
  PangoFontDescription* description = fonts_.Describe(family_, bold_, font_size_);
  if (description != nullptr) {
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
  }
  // The context was altered after the layout was made, so the layout has to be told to drop what
  // it computed from the old settings.
  pango_layout_context_changed(layout);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

double PdfDocument::GetStringWidth(const std::string& text) {
  PangoLayout* layout = NewLayout(text);
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  g_object_unref(layout);
  // Pango measures in 1/1024 point: 2048 is 2 points, or about 0.71 mm.
  return width / double(PANGO_SCALE) / k_;
}

void PdfDocument::Cell(double w, double h, const std::string& text, const std::string& border, int ln,
                       const std::string& align, bool fill, const std::string& /*link*/) {
  if (closed_) return;
  if (page_ == 0) AddPage();
  // On a page 297 high with a break margin of 20, a cell 10 high moves to a new page once y_
  // exceeds 267. AddPage resets x_, so the column is saved and restored to keep a row aligned.
  if (auto_break_ && !in_footer_ && y_ + h > page_height_ - break_margin_) {
    const double x = x_;
    AddPage();
    x_ = x;
  }
  // Zero width reaches to the right margin.
  if (w == 0) w = page_width_ - right_margin_ - x_;
  const double px = x_ * k_, py = y_ * k_, pw = w * k_, ph = h * k_;
  if (fill) {
    cairo_set_source_rgb(cr_, fill_rgb_[0], fill_rgb_[1], fill_rgb_[2]);
    cairo_rectangle(cr_, px, py, pw, ph);
    cairo_fill(cr_);
  }
  if (border.find('1') != std::string::npos) {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_set_line_width(cr_, 0.567);
    cairo_rectangle(cr_, px, py, pw, ph);
    cairo_stroke(cr_);
  }
  if (!text.empty()) {
    PangoLayout* layout = NewLayout(text);
    int tw = 0, th = 0;
    pango_layout_get_size(layout, &tw, &th);
    const double text_w = tw / double(PANGO_SCALE), text_h = th / double(PANGO_SCALE);
    const double padding = 1.0 * 72.0 / 25.4;  // the usual 1 mm cell margin
    double tx = px + padding;
    // Text 40 points wide in a cell of 100 starts 30 points in.
    if (align == "C") tx = px + (pw - text_w) / 2;
    if (align == "R") tx = px + pw - padding - text_w;
    SetTextSource();
    cairo_move_to(cr_, tx, py + (ph - text_h) / 2);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
  }
  last_h_ = h;
  // 0 continues to the right, 1 starts the next line at the left margin, and other values go below
  // while keeping x_.
  if (ln == 0) {
    x_ += w;
  } else {
    y_ += h;
    if (ln == 1) x_ = left_margin_;
  }
}

void PdfDocument::SetProtection(int permissions, const std::string& user_password, const std::string& owner_password,
                                EncryptionMethod method, int /*key_length: AES-V2 is always 128 bits*/) {
  protection_ = std::make_unique<Protection>();
  protection_->permissions = permissions;
  protection_->user_password = user_password;
  protection_->owner_password = owner_password;
  protection_->method = method;
}

bool PdfDocument::AttachFile(const std::string& file, const std::string& name, const std::string& description) {
  // A read the disk refuses is an error: a cut file is never attached.
  Attachment attachment;
  if (!platform::ReadFile(file, &attachment.bytes).ok()) {
    error_ = "cannot read the file to attach: " + file;
    return false;
  }
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path becomes
  // the name.
  attachment.name = name.empty() ? file.substr(file.find_last_of('/') + 1) : name;
  attachment.description = description;
  attachments_.push_back(std::move(attachment));
  return true;
}

void PdfDocument::Close() {
  // A document with nothing drawn still gets one page, with its header and footer.
  if (page_ == 0) AddPage();
  EndPage();
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title_.c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_AUTHOR, author_.c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, creator_.c_str());
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing flushes the remaining output through Collect, so the metadata has to be set before
  // it.
  cairo_surface_finish(surface_);
  closed_ = true;
}

bool PdfDocument::SaveAsFile(const std::string& path, const BeforePlacing& before_placing) {
  if (closed_) {
    error_ = "the document was already saved";
    return false;
  }
  Close();
  // Checked after closing, so that errors from the final flush are caught before the bytes are
  // used.
  const cairo_status_t status = cairo_surface_status(surface_);
  if (status != CAIRO_STATUS_SUCCESS) {
    error_ = std::string("cannot draw the document: ") + cairo_status_to_string(status);
    return false;
  }
  return FinishPdf(bytes_, attachments_, protection_.get(), path, &error_, before_placing);
}

}  // namespace kits::pdf
