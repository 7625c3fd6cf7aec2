// vistrel's dialogs: each box is a panel definition built for its text,
// activated and run with the library's calls; the answer is printed after
// the terminal has been given back.
#include "viewer/dialog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "panel/cp437.h"
#include "panel/text.h"
#include "viewer/pick.h"

namespace vistrel {

namespace {

// The terminal's size, after pan_init.
void terminal_size(int &cols, int &rows) { pan_terminal_size(&rows, &cols); }

// Scrolls the text of a box through its rows.
struct text_view {
  const std::vector<std::string> &lines;
  std::size_t rows;
  std::size_t top = 0;

  void show() const {
    for (std::size_t i = 0; i < rows; ++i)
      put_text("line", static_cast<int>(i + 1), top + i < lines.size() ? lines[top + i] : "");
    if (rows < lines.size())
      put_text("more", 1,
               std::string(top > 0 ? "↑" : " ") + (top + rows < lines.size() ? "↓" : " "));
  }
  // A movement key: true when it was one (whether or not the text moved).
  bool move(uint16_t key) {
    const std::size_t last = lines.size() > rows ? lines.size() - rows : 0;
    std::size_t to = top;
    switch (key) {
      case PAN_KEY_UP:
        to = top > 0 ? top - 1 : 0;
        break;
      case PAN_KEY_DOWN:
        to = std::min(top + 1, last);
        break;
      case PAN_KEY_PGUP:
        to = top > rows ? top - rows : 0;
        break;
      case PAN_KEY_PGDN:
        to = std::min(top + rows, last);
        break;
      case PAN_KEY_HOME:
        to = 0;
        break;
      case PAN_KEY_END:
        to = last;
        break;
      default:
        return false;
    }
    if (to != top) {
      top = to;
      show();
    }
    return true;
  }
};

// The row of buttons: which one has the focus, shown reversed.
struct button_row {
  int count;
  int focus = 0;  // 0 to count - 1; -1 while the input field has it
  const box_look &look;

  void set(int to) {
    if (focus >= 0) pan_field_attr("button", focus + 1, look.letters);
    focus = to;
    if (focus >= 0) pan_field_attr("button", focus + 1, look.focused);
  }
};

void refuse() { pan_sound(100, 0); }

// A field's text, trailing blanks dropped, in UTF-8.
std::string field_text(const char *name, std::size_t cells) {
  std::vector<char> buffer(cells * 4 + 1);
  pan_get_field(name, 1, buffer.data());
  // vistrel runs the library in UTF-8 text mode.
  return std::string(panel::without_trailing_blanks(std::string_view(buffer.data())));
}

}  // namespace

box_room room_for(const settings &s) {
  int cols = 0, rows = 0;
  terminal_size(cols, rows);
  box_room room = default_room(cols, rows);
  if (s.width > 0) room.width = static_cast<std::size_t>(s.width);
  return room;
}

box_look current_look() {
  // Bright white on blue with the focus blue on light grey, as the pick
  // list always looked; the monochrome look keeps the plain letters, whose
  // reverse video marks the focus there too.
  if (pan_colour_display() != 0) return {1, "p7h", "pr7", "ur7"};
  return {0, "p7", "pr7", "ur7"};
}

void put_text(const char *field, int subscript, const std::string &utf8) {
  pan_put_field(field, subscript, utf8.c_str());
}

box_layout show_box(const box_content &content, const box_room &room, const std::string &title,
                    bool masked) {
  const box_layout layout = lay_out(content, room);
  const box_look look = current_look();
  // A masked field keeps its text in the cells but never shows it.
  const std::string field = std::string(look.field) + (masked ? "m" : "");
  pan_activate(
      box_definition(content, layout, look.background, look.letters, field.c_str()).c_str());
  if (layout.title_shown > 0) put_text("title", 1, cut_to_width(title, layout.title_shown));
  return layout;
}

namespace {

// A box dialog's box, measured for the terminal's size as it is now: the
// buttons that fit it, the text wrapped to the box's real width.
struct box_dialog {
  box_dialog(const settings &given, const std::vector<std::string> &l) : s(given), labels(l) {}
  const settings &s;
  std::vector<std::string> labels;  // as given, before fitting
  box_room room{};
  std::vector<std::string> lines;
  box_content content;

  // field_least: the input field at least as wide as the text it holds.
  box_layout measure(const box_room &in, std::size_t field_least) {
    room = in;
    content = box_content{};
    content.buttons = fitting_buttons(labels, room);
    lines = wrap_text(s.text, text_wrap_width(room, content.buttons));
    content.title_width = text_width(s.title);
    content.text_lines = lines.size();
    for (const auto &line : lines)
      content.text_width = std::max(content.text_width, text_width(line));
    content.field = s.dialog == dialog_kind::input || s.dialog == dialog_kind::password;
    content.field_least = field_least;
    return lay_out(content, room);
  }
};

// Made when a dialog first needs them, not at every start of vistrel.
const std::vector<std::string> &labels_of(dialog_kind kind) {
  static const std::vector<std::string> yes_no = {"< Yes >", "< No >"};
  static const std::vector<std::string> ok_only = {"< OK >"};
  static const std::vector<std::string> ok_cancel = {"< OK >", "<Cancel>"};
  if (kind == dialog_kind::yesno) return yes_no;
  return kind == dialog_kind::input || kind == dialog_kind::password ? ok_cancel : ok_only;
}

std::string init_refusal(const settings &s, std::size_t field, const char *most) {
  return "--init holds " + std::to_string(text_width(s.init)) + " characters; the field holds " +
         most + std::to_string(field);
}

}  // namespace

std::string box_mistake(const settings &s) {
  const bool input = s.dialog == dialog_kind::input || s.dialog == dialog_kind::password;
  if (!input || !s.has_init) return "";
  // The field on the widest terminal there is.
  box_dialog d{s, labels_of(s.dialog)};
  box_room widest = default_room(1000, 25);
  if (s.width > 0) widest.width = static_cast<std::size_t>(s.width);
  const std::size_t field = d.measure(widest, 0).inner;
  // Without --width the field is narrower on a narrower terminal.
  return text_width(s.init) > field ? init_refusal(s, field, s.width > 0 ? "" : "at most ") : "";
}

dialog_result run_box_dialog(const settings &s) {
  using kind = dialog_kind;
  const bool password = s.dialog == kind::password;
  const bool input = s.dialog == kind::input || password;
  box_dialog d{s, labels_of(s.dialog)};
  box_layout layout = d.measure(room_for(s), 0);
  if (input && s.has_init && text_width(s.init) > layout.inner)
    return {status_error, "", init_refusal(s, layout.inner, "")};

  layout = show_box(d.content, d.room, s.title, password);
  text_view text{d.lines, layout.text_rows};
  text.show();
  const box_look look = current_look();
  button_row buttons{static_cast<int>(d.content.buttons.size()), 0, look};
  if (input) {
    if (s.has_init) put_text("value", 1, s.init);
    buttons.focus = -1;
  } else {
    buttons.set(0);
  }
  // Placed afresh for a new size, as the library places panel files: the
  // text, the value typed and the focus kept.
  auto place_again = [&] {
    const std::string value = input ? field_text("value", layout.inner) : "";
    const std::size_t top = text.top;
    pan_destroy();
    d.measure(room_for(s), text_width(value));
    layout = show_box(d.content, d.room, s.title, password);
    text.rows = layout.text_rows;
    const std::size_t last = d.lines.size() > text.rows ? d.lines.size() - text.rows : 0;
    text.top = std::min(top, last);
    text.show();
    if (input) put_text("value", 1, value);
    const int focus = buttons.focus;
    buttons.focus = -1;
    buttons.set(focus);
  };

  // Up and Down end the field too: in a one-row field they would only take the
  // cursor onto the box's text, where nothing can be typed.
  static const uint16_t field_keys[] = {PAN_KEY_ENTER, PAN_KEY_KP_ENTER,  PAN_KEY_ESC,
                                        PAN_KEY_TAB,   PAN_KEY_SHIFT_TAB, PAN_KEY_UP,
                                        PAN_KEY_DOWN,  0};
  pan_resp_keys(field_keys);
  pan_resize_key(1);
  // The button pressed: 0 accepts (Yes, OK), any other refuses.
  int pressed = -1;
  while (pressed < 0) {
    if (buttons.focus < 0) {
      // Backspace, Ctrl+U and the others as a shell's line editor has them.
      pan_line_editing(1);
      const uint16_t key = pan_execute("value", 1, 0);
      pan_line_editing(0);
      if (key == PAN_KEY_RESIZE)
        place_again();
      else if (key == PAN_KEY_ESC)
        pressed = 1;
      else if (key == PAN_KEY_TAB)
        buttons.set(0);
      else if (key == PAN_KEY_SHIFT_TAB)
        buttons.set(buttons.count - 1);
      else if (key == PAN_KEY_UP || key == PAN_KEY_DOWN) {
        // They scroll a text taller than the box, as they do with a button focused.
        if (!text.move(key)) refuse();
      } else
        pressed = 0;
      continue;
    }
    const uint16_t key = pan_get_key();
    const int n = buttons.count;
    // In an input box the field takes its turn after the last button.
    const int slots = input ? n + 1 : n;
    auto step = [&](int by) {
      const int to = (buttons.focus + by) % slots;
      buttons.set(to == n ? -1 : to);
    };
    switch (key) {
      case PAN_KEY_RESIZE:
        place_again();
        break;
      case PAN_KEY_ENTER:
      case PAN_KEY_KP_ENTER:
      case ' ':
        pressed = buttons.focus;
        break;
      case PAN_KEY_ESC:
        pressed = 1;
        break;
      case PAN_KEY_TAB:
      case PAN_KEY_RIGHT:
        step(1);
        break;
      case PAN_KEY_SHIFT_TAB:
      case PAN_KEY_LEFT:
        step(slots - 1);
        break;
      case 'y':
      case 'Y':
      case 'n':
      case 'N':
        if (s.dialog == kind::yesno)
          pressed = key == 'y' || key == 'Y' ? 0 : 1;
        else
          refuse();
        break;
      default:
        if (!text.move(key)) refuse();
        break;
    }
  }
  pan_resize_key(0);
  pan_resp_keys(nullptr);
  dialog_result result{pressed == 0 ? status_accepted : status_refused, "", "", true};
  if (pressed == 0 && input) result.out = field_text("value", layout.inner) + "\n";
  return result;
}

int run_dialog(const settings &s) {
  if (s.dialog == dialog_kind::pick || s.dialog == dialog_kind::checklist) return run_list(s);
  // What needs no terminal is refused before one is looked for.
  if (const std::string mistake = box_mistake(s); !mistake.empty())
    return finish({status_error, "", mistake}, "answer");
  pan_init();
  const dialog_result r = run_box_dialog(s);
  // The last panel gone, the terminal is given back: the answer lands on
  // the normal screen or wherever standard output goes.
  if (r.shown) pan_destroy();
  return finish(r, "answer");
}

int finish(const dialog_result &r, const char *what) {
  if (!r.error.empty()) {
    std::fprintf(stderr, "vistrel: %s\n", r.error.c_str());
    return status_error;
  }
  if (!r.out.empty() && (std::fwrite(r.out.data(), 1, r.out.size(), stdout) != r.out.size() ||
                         std::fflush(stdout) != 0)) {
    std::fprintf(stderr, "vistrel: cannot write the %s: %s\n", what, std::strerror(errno));
    return status_error;
  }
  return r.status;
}

}  // namespace vistrel
