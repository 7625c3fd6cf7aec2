// Rendering: the active panel's rectangle written as text, ANSI or HTML with
// the terminal display's own glyphs and looks, and the display without a
// terminal that lets a program do so where there is none.
#include "panel/render.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "panel/cp437.h"
#include "panel/internal.h"
#include "panel/look.h"
#include "panel/paint.h"

namespace panel {

namespace {

bool without_terminal = false;

// The PC's 16 colours as the VGA palette shows them.
constexpr const char *pc_rgb[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};
// A terminal's own colours, where a cell leaves them: light grey on black.
constexpr const char *own_fg = "#AAAAAA";
constexpr const char *own_bg = "#000000";

struct area {
  int top, left, bottom, right;
};

area active_area() {
  if (lib.depth <= 0) pan_error(err_not_active, 0, "");
  auto clamp = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
  return {clamp(lib.active.area.top, screen_rows - 1), clamp(lib.active.area.left, screen_cols - 1),
          clamp(lib.active.area.bottom, screen_rows - 1),
          clamp(lib.active.area.right, screen_cols - 1)};
}

// Renders as a terminal with 16 colours would show them, or monochrome.
colour_depth render_depth() {
  return lib.colour_adapter != 0 ? colour_depth::sixteen : colour_depth::mono;
}

// The masked cells of the render under way, so a password never reaches it.
cell_mask render_mask;
bool render_masking = false;

screen_cell cell(int row, int col, colour_depth depth) {
  char32_t ch = shown_code(row, col);
  if (render_masking && render_mask[static_cast<std::size_t>(row * screen_cols + col)])
    ch = masked_glyph;
  return shown_cell(ch, get_attr(row, col), depth);
}

void append_html_text(std::string &out, char32_t c) {
  switch (c) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'"':
      out += "&quot;";
      break;
    default:
      append_utf8(out, c);
  }
}

// The inline style of a pen: colours always, the attributes it has.
std::string html_style(const pen &p) {
  const char *fg = p.fg >= 0 ? pc_rgb[ansi_colour(p.fg & 15)] : own_fg;
  const char *bg = p.bg >= 0 ? pc_rgb[ansi_colour(p.bg & 15)] : own_bg;
  if (p.reverse) std::swap(fg, bg);
  std::string s = std::string("color:") + fg + ";background-color:" + bg;
  if (p.bold) s += ";font-weight:bold";
  if (p.underline) s += ";text-decoration:underline";
  // The PC blinks the character, never its background.
  if (p.blink) s += ";animation:pan-blink 1s step-end infinite";
  return s;
}

// The cells of row r of the area, wide glyphs made whole.
std::array<screen_cell, screen_cols> row_cells(const area &a, int r, colour_depth depth) {
  std::array<screen_cell, screen_cols> row{};
  for (int c = a.left; c <= a.right; ++c) row[static_cast<std::size_t>(c - a.left)] = cell(r, c, depth);
  fix_wide_glyphs(row.data(), a.right - a.left + 1, false);
  return row;
}

void render_text(const area &a, colour_depth depth, std::string &out) {
  for (int r = a.top; r <= a.bottom; ++r) {
    const auto row = row_cells(a, r, depth);
    for (int c = 0; c <= a.right - a.left; ++c)
      if (row[static_cast<std::size_t>(c)].glyph != covered_glyph)
        append_utf8(out, row[static_cast<std::size_t>(c)].glyph);
    out += '\n';
  }
}

void render_ansi(const area &a, colour_depth depth, std::string &out) {
  static const term_caps caps = ansi_caps();
  for (int r = a.top; r <= a.bottom; ++r) {
    pen current;
    const auto row = row_cells(a, r, depth);
    for (int c = 0; c <= a.right - a.left; ++c) {
      const screen_cell &s = row[static_cast<std::size_t>(c)];
      if (s.glyph == covered_glyph) continue;
      set_pen(caps, current, s.look, out);
      append_utf8(out, s.glyph);
    }
    // Each line stands on its own: nothing carries over to the next.
    out += caps.sgr0;
    out += '\n';
  }
}

void render_html(const area &a, colour_depth depth, const char *title, std::string &out) {
  out +=
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"generator\" content=\"panelkit\">\n<title>";
  // A name from the command line: no control character or broken UTF-8 in the page.
  for (char ch : printable_text(title)) {
    if (ch == '&' || ch == '<' || ch == '>' || ch == '"')
      append_html_text(out, static_cast<char32_t>(ch));
    else
      out += ch;
  }
  out +=
      "</title>\n<style>pre span{display:inline-block}"
      "pre span.w{width:2ch;overflow:hidden;text-align:center}"
      "@keyframes pan-blink{50%{color:transparent}}</style>\n</head>\n<body>\n"
      "<pre style=\"display:inline-block;margin:0;padding:0;"
      "font-family:'DejaVu Sans Mono',monospace;font-size:16px;line-height:1.15;color:";
  out += own_fg;
  out += ";background-color:";
  out += own_bg;
  out += "\">";
  for (int r = a.top; r <= a.bottom; ++r) {
    const auto row = row_cells(a, r, depth);
    const int n = a.right - a.left + 1;
    int c = 0;
    while (c < n) {
      pen look = row[static_cast<std::size_t>(c)].look;
      bool plain = look == pen{};
      if (!plain) out += "<span style=\"" + html_style(look) + "\">";
      for (; c < n; ++c) {
        const screen_cell &s = row[static_cast<std::size_t>(c)];
        if (s.look != look) break;
        if (s.glyph == covered_glyph) continue;
        // A wide glyph is held to two cells, whatever the font gives it.
        const bool wide = c + 1 < n && row[static_cast<std::size_t>(c + 1)].glyph == covered_glyph;
        if (wide) out += "<span class=\"w\">";
        append_html_text(out, s.glyph);
        if (wide) out += "</span>";
      }
      if (!plain) out += "</span>";
    }
    out += '\n';
  }
  out += "</pre>\n</body>\n</html>\n";
}

}  // namespace

bool no_terminal_chosen() { return without_terminal; }

bool open_without_terminal(display_caps &caps) {
  const char *no_colour = std::getenv("NO_COLOR");
  caps.colour = no_colour == nullptr || no_colour[0] == '\0';
  return true;
}

void no_terminal_key() { pan_error(err_video, 0, "No terminal: panels can only be rendered"); }

std::string render_panel(int format, const char *title) {
  if (format != PAN_RENDER_TEXT && format != PAN_RENDER_ANSI && format != PAN_RENDER_HTML)
    pan_error(err_abort, 0, "Unknown render format");
  area a = active_area();
  colour_depth depth = render_depth();
  render_masking = find_masked_cells(render_mask);
  std::string out;
  if (format == PAN_RENDER_TEXT)
    render_text(a, depth, out);
  else if (format == PAN_RENDER_ANSI)
    render_ansi(a, depth, out);
  else
    render_html(a, depth, title != nullptr && title[0] != '\0' ? title : "panel", out);
  return out;
}

}  // namespace panel

using namespace panel;

extern "C" {

void pan_no_terminal(void) { without_terminal = true; }

void pan_use_terminal(void) {
  // The panels in memory have no terminal to go on showing on.
  if (lib.depth > 0) pan_error(err_abort, 0, "pan_use_terminal: a panel is active");
  without_terminal = false;
}

void pan_render(FILE *out, int format, const char *title) {
  require(out, "pan_render: out");
  std::string s = render_panel(format, title);
  std::fwrite(s.data(), 1, s.size(), out);
  std::fflush(out);
}

}  // extern "C"
