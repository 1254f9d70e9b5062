#pragma once
// The small master style sheet of the markup writer: what the elements the kit
// knows look like before the markup's own attributes apply. Lengths the
// attributes carry arrive as CSS in layout units; the ones here are relative
// to the base font, so they scale with it.

namespace kits::pdf {

inline constexpr const char* kMarkupStyleSheet = R"css(
html, body, div, h1, h2, h3 { display: block; }
head, style, script, title, link, meta { display: none; }
html { color: #000; }
body { margin: 0; }
span, b { display: inline; }
b { font-weight: bold; }
h1, h2, h3 { font-weight: bold; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; }
br { display: inline-block; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 0; }
tbody { display: table-row-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td { display: table-cell; vertical-align: inherit; }
td h1, td h2, td h3 { margin-top: 0; margin-bottom: 0; }
)css";

}  // namespace kits::pdf
