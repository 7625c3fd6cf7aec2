// Field names and values for the shell: reading the active panel's named
// fields, writing --set values into them, and the two output forms.
#include "viewer/values.h"

#include <cstdio>
#include <cstring>

#include "panel/checks.h"
#include "panel/cp437.h"
#include "panel/internal.h"

namespace vistrel {

namespace {

std::string name_of(int k) {
  const char *name = panel::lib.active.table[k].name;
  return std::string(name, strnlen(name, sizeof panel::lib.active.table[k].name));
}

// Single quotes keep every character but the quote itself, which is closed,
// escaped and reopened: the same value in every POSIX shell.
void append_shell_quoted(std::string &out, const std::string &value) {
  out += '\'';
  for (char c : value) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
}

void append_json_string(std::string &out, const std::string &text) {
  out += '"';
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", b);
          out += escape;
        } else {
          out += c;  // UTF-8 as it is
        }
    }
  }
  out += '"';
}

}  // namespace

std::vector<named_field> named_fields() {
  std::vector<named_field> out;
  if (panel::lib.depth == 0 || panel::lib.active.table == nullptr) return out;
  for (int k = 0; k < panel::lib.active.count; ++k) {
    std::string name = name_of(k);
    if (name.empty()) continue;
    // A name is shared when a second field holds it.
    const bool shared = panel::find_field(name.c_str(), 2) >= 0;
    const int sub = panel::field_subscript(k);
    std::string shown = shared ? name + "_" + std::to_string(sub) : name;
    out.push_back({std::move(shown), std::move(name), sub});
  }
  return out;
}

std::vector<field_value> read_values() {
  std::vector<field_value> out;
  for (const auto &f : named_fields()) {
    // UTF-8 text mode: the field's text as it is, up to 4 bytes a cell.
    std::string value(pan_field_size(f.name.c_str(), f.subscript), '\0');
    pan_get_field(f.name.c_str(), f.subscript, value.data());
    value.resize(std::strlen(value.c_str()));
    while (!value.empty() && value.back() == ' ') value.pop_back();
    out.push_back({f.shown, std::move(value)});
  }
  return out;
}

void apply_sets(const std::vector<set_value> &sets) {
  const std::vector<named_field> fields = named_fields();
  for (const auto &s : sets) {
    const named_field *target = nullptr;
    for (const auto &f : fields)
      if (panel::names_equal(f.shown, s.name)) {
        target = &f;
        break;
      }
    if (target == nullptr) pan_error(panel::err_undefined_field, 0, s.name.c_str());
    pan_put_field(target->name.c_str(), target->subscript, s.value.c_str());
  }
}

void apply_checks(const settings &s) {
  const std::vector<named_field> fields = named_fields();
  if (s.no_checks)
    for (const auto &f : fields) pan_check_clear(f.name.c_str(), f.subscript);
  for (const auto &c : s.checks) {
    const named_field *target = nullptr;
    for (const auto &f : fields)
      if (panel::names_equal(f.shown, c.name)) {
        target = &f;
        break;
      }
    if (target == nullptr) pan_error(panel::err_undefined_field, 0, c.name.c_str());
    pan_check(target->name.c_str(), target->subscript, panel::cp437_from_utf8(c.value).c_str());
  }
}

std::string failed_check_lines() {
  std::string out;
  for (const auto &f : panel::failed_checks(true))
    out += panel::utf8_from_cp437(panel::print_name(f.field) + ": " + f.message) + "\n";
  return out;
}

std::string key_name(uint16_t key) {
  static const struct {
    uint16_t key;
    const char *name;
  } names[] = {
      {PAN_KEY_ESC, "Esc"},
      {PAN_KEY_ENTER, "Enter"},
      {PAN_KEY_CTRL_ENTER, "Ctrl+Enter"},
      {PAN_KEY_TAB, "Tab"},
      {PAN_KEY_SHIFT_TAB, "Shift+Tab"},
      {PAN_KEY_F11, "F11"},
      {PAN_KEY_F12, "F12"},
      {PAN_KEY_SHIFT_F11, "Shift+F11"},
      {PAN_KEY_SHIFT_F12, "Shift+F12"},
      {PAN_KEY_PGUP, "PgUp"},
      {PAN_KEY_PGDN, "PgDn"},
      {PAN_KEY_UP, "Up"},
      {PAN_KEY_DOWN, "Down"},
      {PAN_KEY_LEFT, "Left"},
      {PAN_KEY_RIGHT, "Right"},
      {PAN_KEY_HOME, "Home"},
      {PAN_KEY_END, "End"},
      {PAN_KEY_INSERT, "Insert"},
      {PAN_KEY_DELETE, "Delete"},
      {PAN_KEY_CTRL_END, "Ctrl+End"},
      {PAN_KEY_BACKSPACE, "Backspace"},
  };
  for (const auto &n : names)
    if (n.key == key) return n.name;
  char text[16];
  // F1-F10 and Shift+F1-F10 have consecutive scan codes.
  if (key >= PAN_KEY_F1 && key <= PAN_KEY_F10 && (key & 0xFF) == 0)
    std::snprintf(text, sizeof text, "F%d", ((key - PAN_KEY_F1) >> 8) + 1);
  else if (key >= PAN_KEY_SHIFT_F1 && key <= PAN_KEY_SHIFT_F10 && (key & 0xFF) == 0)
    std::snprintf(text, sizeof text, "Shift+F%d", ((key - PAN_KEY_SHIFT_F1) >> 8) + 1);
  else
    std::snprintf(text, sizeof text, "0x%04X", key);
  return text;
}

std::string shell_assignments(const std::vector<field_value> &values, uint16_t key) {
  std::string out;
  for (const auto &v : values) {
    out += v.name;
    out += '=';
    append_shell_quoted(out, v.value);
    out += '\n';
  }
  out += "PAN_KEY=" + key_name(key) + "\n";
  return out;
}

std::string json_object(const std::vector<field_value> &values, uint16_t key) {
  std::string out = "{\"key\": ";
  append_json_string(out, key_name(key));
  out += ", \"values\": {";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    append_json_string(out, values[i].name);
    out += ": ";
    append_json_string(out, values[i].value);
  }
  out += "}}\n";
  return out;
}

}  // namespace vistrel
