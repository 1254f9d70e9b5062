#include "tools/installation_pictures.h"

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/translation/language.h"
#include "core/translation/ui_fonts.h"
#include "platform/files.h"

namespace install {
namespace {

using platform::Status;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

struct Colour {
  double r, g, b, a = 1.0;
};
Colour Rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// The house colours. The windows' texts, captions and native controls are
// made for a light face: the face is white wherever a control stands, so a
// control that paints its own white or plate colour shows no plate.
const Colour kBlue = Rgb(97, 185, 249);
const Colour kDark = Rgb(58, 58, 58);
const Colour kGrey = Rgb(98, 98, 98);
const Colour kLight = Rgb(236, 240, 241);
const Colour kWhite = Rgb(255, 255, 255);
const Colour kHairline = Rgb(222, 227, 232);
const Colour kFooter = Rgb(246, 248, 250);
const Colour kSoftIcon = Rgb(150, 160, 172);
const Colour kGreen = Rgb(46, 160, 67);
const Colour kRed = Rgb(208, 52, 44);
const Colour kAmber = Rgb(240, 173, 0);

void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The mark: three rising bars in a circle.
void DrawMark(cairo_t* cr, double cx, double cy, double size, const Colour& ring, const Colour& bars) {
  SetColour(cr, ring);
  cairo_arc(cr, cx, cy, size / 2, 0, 2 * M_PI);
  cairo_fill(cr);
  SetColour(cr, bars);
  const double bar = size / 8;
  for (int i = 0; i < 3; ++i) {
    const double h = size * (0.2 + 0.15 * i);
    cairo_rectangle(cr, cx - 2.5 * bar + i * 1.75 * bar, cy + size * 0.25 - h, bar, h);
  }
  cairo_fill(cr);
}

void DrawText(cairo_t* cr, const char* text, double x, double y, double size, const Colour& colour) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  SetColour(cr, colour);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text);
}

using Painter = std::function<void(cairo_t*, int, int)>;

Status Draw(const std::string& path, int width, int height, bool opaque, const Painter& paint) {
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height));
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GOOD);
  paint(cr.get(), width, height);
  cairo_surface_flush(surface.get());
  if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
    return Status::IOError("cannot write the picture " + path);
  }
  return Status::Ok();
}

// A flat button: a rounded plate with a label.
Painter Button(const char* label, const Colour& plate, const Colour& text) {
  return [=](cairo_t* cr, int w, int h) {
    RoundedRectangle(cr, 1, 1, w - 2, h - 2, h / 4.0);
    SetColour(cr, plate);
    cairo_fill(cr);
    cairo_text_extents_t extents;
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.42);
    cairo_text_extents(cr, label, &extents);
    DrawText(cr, label, (w - extents.width) / 2 - extents.x_bearing, (h - extents.height) / 2 - extents.y_bearing,
             h * 0.42, text);
  };
}

// A light plate with a coloured outline, for a caption on the plate colour.
Painter OutlinedPlate(const Colour& plate, const Colour& outline) {
  return [=](cairo_t* cr, int w, int h) {
    RoundedRectangle(cr, 1.5, 1.5, w - 3, h - 3, h / 4.0);
    SetColour(cr, plate);
    cairo_fill_preserve(cr);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  };
}

// A tab: white, with an underline of `thickness` pixels along its bottom.
Painter TabPicture(const Colour& line, int thickness) {
  return [=](cairo_t* cr, int w, int h) {
    SetColour(cr, kWhite);
    cairo_paint(cr);
    cairo_rectangle(cr, 0, h - thickness, w, thickness);
    SetColour(cr, line);
    cairo_fill(cr);
  };
}

// A round icon with a symbol drawn by `symbol`.
Painter RoundIcon(const Colour& ring, std::function<void(cairo_t*, double)> symbol) {
  return [=](cairo_t* cr, int w, int h) {
    const double size = std::min(w, h);
    SetColour(cr, ring);
    cairo_arc(cr, w / 2.0, h / 2.0, size / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, kWhite);
    cairo_set_line_width(cr, size / 9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_translate(cr, w / 2.0, h / 2.0);
    symbol(cr, size);
  };
}

void Tick(cairo_t* cr, double s) {
  cairo_move_to(cr, -s * 0.22, 0);
  cairo_line_to(cr, -s * 0.05, s * 0.18);
  cairo_line_to(cr, s * 0.25, -s * 0.2);
  cairo_stroke(cr);
}
void Cross(cairo_t* cr, double s) {
  cairo_move_to(cr, -s * 0.2, -s * 0.2);
  cairo_line_to(cr, s * 0.2, s * 0.2);
  cairo_move_to(cr, s * 0.2, -s * 0.2);
  cairo_line_to(cr, -s * 0.2, s * 0.2);
  cairo_stroke(cr);
}
void Bang(cairo_t* cr, double s) {
  cairo_move_to(cr, 0, -s * 0.25);
  cairo_line_to(cr, 0, s * 0.05);
  cairo_stroke(cr);
  cairo_arc(cr, 0, s * 0.22, s / 16, 0, 2 * M_PI);
  cairo_fill(cr);
}
void Letter(cairo_t* cr, double s, const char* letter) {
  cairo_text_extents_t extents;
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, s * 0.5);
  cairo_text_extents(cr, letter, &extents);
  cairo_move_to(cr, -extents.width / 2 - extents.x_bearing, -extents.height / 2 - extents.y_bearing);
  cairo_show_text(cr, letter);
}

// Nothing at all: the face shows through the whole picture.
void Blank(cairo_t*, int, int) {}

// A square check box: ticked, empty or crossed out.
Painter CheckBox(const Colour& frame, std::function<void(cairo_t*, double)> mark) {
  return [=](cairo_t* cr, int w, int h) {
    RoundedRectangle(cr, 1.5, 1.5, w - 3, h - 3, 3);
    SetColour(cr, kWhite);
    cairo_fill_preserve(cr);
    SetColour(cr, frame);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_set_line_width(cr, w / 8.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (mark) mark(cr, std::min(w, h));
  };
}

// A window's shape: white outside its rounded corners, black inside.
void Crop(cairo_t* cr, int w, int h) {
  SetColour(cr, kWhite);
  cairo_paint(cr);
  RoundedRectangle(cr, 0, 0, w, h, 14);
  SetColour(cr, Colour{0, 0, 0});
  cairo_fill(cr);
}

void Hairline(cairo_t* cr, double x0, double y0, double x1, double y1) {
  SetColour(cr, kHairline);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
  cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
  cairo_stroke(cr);
}

// A window's face: white, a blue band along the top edge and a frame line
// where the rounded shape ends. `decorate` adds the window's own lines.
Painter Face(std::function<void(cairo_t*, int, int)> decorate) {
  return [=](cairo_t* cr, int w, int h) {
    SetColour(cr, kWhite);
    cairo_paint(cr);
    cairo_save(cr);
    RoundedRectangle(cr, 0, 0, w, h, 14);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, w, 6);
    SetColour(cr, kBlue);
    cairo_fill(cr);
    if (decorate) decorate(cr, w, h);
    cairo_restore(cr);
    RoundedRectangle(cr, 0.5, 0.5, w - 1, h - 1, 14);
    SetColour(cr, kHairline);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  };
}

// The main window: a line under the title, one between the overall rating
// and the chart, and the buttons on a pale footer (the buttons blend over
// it; their captions stand on their own plates).
void MainFaceLines(cairo_t* cr, int w, int h) {
  Hairline(cr, 30, 90, w - 30, 90);
  Hairline(cr, 515, 100, 515, 350);
  cairo_rectangle(cr, 0, 570, w, h - 570);
  SetColour(cr, kFooter);
  cairo_fill(cr);
  Hairline(cr, 0, 570, w, 570);
}

// The settings window: the run options left of a line, the configuration
// items right of it.
void SettingsFaceLines(cairo_t* cr, int w, int h) {
  Hairline(cr, 30, 85, w - 30, 85);
  Hairline(cr, 470, 100, 470, h - 20);
}

// The heads-up display's outline: the panel colour inside, the see-through
// key colour outside its rounded lower-left corner.
void HudOutline(cairo_t* cr, int w, int h) {
  SetColour(cr, kLight);
  cairo_paint(cr);
  const double r = 12;
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, w, 0);
  cairo_line_to(cr, w, h);
  cairo_line_to(cr, r, h);
  cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
  cairo_close_path(cr);
  SetColour(cr, kGrey);
  // Hard edges: the outline is a region, every pixel in or out.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_fill(cr);
}

Painter Logo(bool wide) {
  return [=](cairo_t* cr, int w, int h) {
    DrawMark(cr, h / 2.0, h / 2.0, h - 2, kBlue, kWhite);
    DrawText(cr, wide ? "Vantrel 25" : "Vantrel", h + 4, h * 0.72, h * 0.6, kBlue);
    (void)w;
  };
}

struct Picture {
  const char* name;  // below the language folder
  int width, height;
  bool opaque;
  Painter paint;
};

std::vector<Picture> Pictures() {
  const Colour kOffPlate = kSoftIcon;
  return {
      {"hud-overlap.png", kHudPictureWidth, kHudPictureHeight, true, HudOutline},
      {"zelko.png", 160, 40, false, Logo(false)},
      {"zelko_new.png", 119, 27, false, Logo(true)},
      {"ZelkoMembers.png", 688, 385, true,
       [](cairo_t* cr, int w, int h) {
         SetColour(cr, kFooter);
         cairo_paint(cr);
         for (int i = 0; i < 5; ++i) DrawMark(cr, 90 + i * 127, h / 2.0, 90, i % 2 ? kBlue : kSoftIcon, kWhite);
         DrawText(cr, "Vantrel 25", 30, 60, 36, Rgb(61, 74, 89));
         (void)w;
       }},
      {"pass.png", 24, 24, false, RoundIcon(kGreen, Tick)},
      {"fail.png", 24, 24, false, RoundIcon(kRed, Cross)},
      {"warning.png", 24, 24, false, RoundIcon(kAmber, Bang)},
      {"core_mem_icon.png", 32, 32, false, RoundIcon(kBlue, [](cairo_t* cr, double s) { Letter(cr, s, "C"); })},
      {"video_icon.png", 32, 32, false, RoundIcon(kBlue, [](cairo_t* cr, double s) { Letter(cr, s, "V"); })},
      {"storage_icon.png", 32, 32, false, RoundIcon(kBlue, [](cairo_t* cr, double s) { Letter(cr, s, "S"); })},
      {"os_icon.png", 32, 32, false, RoundIcon(kBlue, [](cairo_t* cr, double s) { Letter(cr, s, "W"); })},
      {"backgrounds/background.png", 1024, 650, true, Face(MainFaceLines)},
      {"backgrounds/background-crop.png", 1024, 650, true, Crop},
      {"backgrounds/settings_background.png", 1024, 720, true, Face(SettingsFaceLines)},
      {"backgrounds/settings_background-crop.png", 1024, 720, true, Crop},
      // The three large plates carry no text: the main window writes its
      // translated captions over them, each on a ground of its plate's
      // colour (white on blue, blue on the light plate).
      {"buttons/run_btn.png", 220, 50, false, Button("", kBlue, kWhite)},
      {"buttons/results_btn.png", 220, 50, false, OutlinedPlate(kLight, kBlue)},
      {"buttons/view_pdf_btn.png", 220, 50, false, Button("", kBlue, kWhite)},
      // The back caption covers its whole button: the picture stays clear.
      {"buttons/back_button_img.png", 100, 36, false, Blank},
      {"buttons/exit_btn_off.png", 28, 28, false, RoundIcon(kOffPlate, Cross)},
      {"buttons/exit_btn_hover.png", 28, 28, false, RoundIcon(kRed, Cross)},
      {"buttons/help_btn_off.png", 28, 28, false,
       RoundIcon(kOffPlate, [](cairo_t* cr, double s) { Letter(cr, s, "?"); })},
      {"buttons/help_btn_on.png", 28, 28, false, RoundIcon(kBlue, [](cairo_t* cr, double s) { Letter(cr, s, "?"); })},
      {"buttons/info_btn_off.png", 28, 28, false,
       RoundIcon(kOffPlate, [](cairo_t* cr, double s) { Letter(cr, s, "i"); })},
      {"buttons/info_btn_on.png", 28, 28, false, RoundIcon(kBlue, [](cairo_t* cr, double s) { Letter(cr, s, "i"); })},
      {"buttons/info_unsel-small.png", 18, 18, false,
       RoundIcon(kOffPlate, [](cairo_t* cr, double s) { Letter(cr, s, "i"); })},
      {"buttons/info_sel-small.png", 18, 18, false,
       RoundIcon(kBlue, [](cairo_t* cr, double s) { Letter(cr, s, "i"); })},
      {"buttons/settings_btn_off.png", 28, 28, false,
       RoundIcon(kOffPlate, [](cairo_t* cr, double s) { Letter(cr, s, "S"); })},
      {"buttons/settings_btn_on.png", 28, 28, false,
       RoundIcon(kBlue, [](cairo_t* cr, double s) { Letter(cr, s, "S"); })},
      {"buttons/energy_test_on.png", 20, 20, false, RoundIcon(kGreen, Tick)},
      {"buttons/checkbox_selected.png", 18, 18, false, CheckBox(kBlue, Tick)},
      {"buttons/checkbox_not_selected.png", 18, 18, false, CheckBox(kDark, nullptr)},
      {"buttons/checkbox_not_available.png", 18, 18, false, CheckBox(Rgb(170, 170, 170), Cross)},
      // A row without an item has nothing to offer: its check button is blank.
      {"buttons/checkbox_empty.png", 18, 18, false, Blank},
      // A tab is as wide as its caption and 38 high, the caption on its top:
      // white there, the tab's underline below it.
      {"buttons/system_config_header_selected.png", 320, 38, false, TabPicture(kBlue, 3)},
      {"buttons/system_config_header_not_selected.png", 320, 38, false, TabPicture(kHairline, 1)},
  };
}

// Fonts: each of the installation's font files, the Debian file it is made
// of (with the face inside a collection), and beside it the font-description
// file that names it to the PDF kit. The brand font is Noto Sans Display Bold.
struct FontFile {
  std::string name;
  const char* debian_file;
  int face;
};
constexpr int kCjkJapaneseFace = 0;
constexpr int kCjkSimplifiedChineseFace = 2;

std::vector<FontFile> Fonts() {
  const core::FontFamily latin = core::TextFontFamily(core::Language::kEnglish);
  const core::FontFamily chinese = core::TextFontFamily("chinese");
  const core::FontFamily japanese = core::TextFontFamily("japanese");
  return {
      {latin.regular_file, "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 0},
      {latin.bold_file, "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", 0},
      {core::BrandFontFamily().regular_file, "/usr/share/fonts/truetype/noto/NotoSansDisplay-Bold.ttf", 0},
      {chinese.regular_file, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", kCjkSimplifiedChineseFace},
      {chinese.bold_file, "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", kCjkSimplifiedChineseFace},
      {japanese.regular_file, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", kCjkJapaneseFace},
      {japanese.bold_file, "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", kCjkJapaneseFace},
  };
}

// The description names the font beside it by its plain file name.
Status WriteFontDescription(const std::string& fonts, const FontFile& font) {
  return platform::WriteFileAtomically(
      platform::JoinPath(fonts, core::FontDescriptionFile(font.name)),
      "<font-description file=\"" + font.name + "\" face=\"" + std::to_string(font.face) + "\"/>\n");
}

// A link to the packaged file: the CJK collections are large, and the
// package keeps them current.
Status LinkFont(const std::string& from, const std::string& to) {
  if (!platform::IsRegularFile(from)) return Status::NotFound("font file " + from + " is missing (fonts-noto packages)");
  ::unlink(to.c_str());
  if (::symlink(from.c_str(), to.c_str()) != 0) return Status::IOError("cannot link the font " + to);
  return Status::Ok();
}

}  // namespace

Status MakeInstallationPictures(const std::string& benchmark_dir) {
  const std::string images = platform::JoinPath(benchmark_dir, "Images");
  const std::string english = platform::JoinPath(images, "english");
  Status s;
  for (const char* folder : {"buttons", "backgrounds"}) {
    if (s.ok()) s = platform::MakeDirectories(platform::JoinPath(english, folder));
  }
  if (s.ok()) s = platform::MakeDirectories(platform::JoinPath(images, "fonts"));
  for (const Picture& picture : Pictures()) {
    if (!s.ok()) break;
    s = Draw(platform::JoinPath(english, picture.name), picture.width, picture.height, picture.opaque, picture.paint);
  }
  if (s.ok()) {
    s = Draw(platform::JoinPath(images, "zelko-icon.png"), 64, 64, false,
             [](cairo_t* cr, int w, int h) { DrawMark(cr, w / 2.0, h / 2.0, w - 4, kBlue, kWhite); (void)h; });
  }
  // The icon during a run: the mark on the run colour.
  if (s.ok()) {
    s = Draw(platform::JoinPath(images, "zelko-run-icon.png"), 64, 64, false,
             [](cairo_t* cr, int w, int h) { DrawMark(cr, w / 2.0, h / 2.0, w - 4, kGreen, kWhite); (void)h; });
  }
  for (const FontFile& font : Fonts()) {
    if (!s.ok()) break;
    s = LinkFont(font.debian_file, platform::JoinPath(platform::JoinPath(images, "fonts"), font.name));
    if (s.ok()) s = WriteFontDescription(platform::JoinPath(images, "fonts"), font);
  }
  return s;
}

}  // namespace install
