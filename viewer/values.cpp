// Field names and values for the shell: reading the active panel's named
// fields, writing --set values into them, and the two output forms.
#include "viewer/values.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panel/cp437.h"
#include "panel/key_names.h"
#include "panel/unicode.h"
#include "panel/pan.h"
#include "panel/text.h"

extern char **environ;

namespace vistrel {

namespace {

std::string lower(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// vistrel runs the library in UTF-8 text mode: field text is UTF-8.
std::string field_text_of(const std::string &utf8) { return utf8; }

// The text of a field, trailing blanks removed.
std::string field_value_of(const named_field &f) {
  std::string text(pan_field_size(f.name.c_str(), f.subscript), '\0');
  pan_get_field(f.name.c_str(), f.subscript, text.data());
  text.resize(std::strlen(text.c_str()));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The cells a text takes: a wide character two.
std::size_t cells_of(const std::vector<std::string> &chars) {
  std::size_t n = 0;
  for (const auto &ch : chars) {
    char32_t cp = 0;
    n += panel::decode_utf8_char(ch, cp) == 0 ? 1 : static_cast<std::size_t>(panel::cells_of(cp));
  }
  return n;
}

// The UTF-8 characters of a text, each as its bytes; a broken piece is one,
// as the field takes it (one U+FFFD).
std::vector<std::string> characters(const std::string &utf8) {
  std::vector<std::string> out;
  panel::for_each_utf8_char(
      utf8, [&](std::string_view bytes, bool, char32_t) { out.emplace_back(bytes); });
  return out;
}

// A character as a message names it.
std::string described(const std::string &ch) {
  const auto b = static_cast<unsigned char>(ch[0]);
  if (b == '\n') return "a line feed";
  if (b == '\r') return "a carriage return";
  char text[32];
  if (b < 0x20 || b == 0x7F) {
    std::snprintf(text, sizeof text, "the control character 0x%02X", b);
    return text;
  }
  // One that shows nothing (a zero-width mark) is named by its number.
  char32_t cp = 0;
  if (panel::decode_utf8_char(ch, cp) > 1 && panel::char_width(cp) == 0) {
    std::snprintf(text, sizeof text, "the character U+%04X", static_cast<unsigned>(cp));
    return text;
  }
  return "the character '" + ch + "'";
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

namespace {

// Field k as --print names it: NAME, or NAME_2 when a second field holds it.
std::string print_name_of(const std::vector<pan_field_info_t> &info, int k) {
  const pan_field_info_t &f = info[static_cast<std::size_t>(k)];
  bool shared = f.subscript > 1;
  for (const auto &g : info) shared = shared || (g.subscript > 1 && panel::names_equal(g.name, f.name));
  return shared ? std::string(f.name) + "_" + std::to_string(f.subscript) : f.name;
}

}  // namespace

std::vector<named_field> named_fields() {
  std::vector<named_field> out;
  const int count = pan_field_count();
  std::vector<pan_field_info_t> info(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) pan_field_info(k, &info[static_cast<std::size_t>(k)]);
  for (int k = 0; k < count; ++k) {
    const pan_field_info_t &f = info[static_cast<std::size_t>(k)];
    if (f.name[0] != '\0') out.push_back({print_name_of(info, k), f.name, f.subscript, f.length});
  }
  return out;
}

std::vector<field_value> read_values() {
  std::vector<field_value> out;
  for (const auto &f : named_fields()) out.push_back({f.print_name, field_value_of(f)});
  return out;
}

std::string unsafe_name(const std::vector<named_field> &fields) {
  static const char *const shell_own[] = {"IFS", "PS1",     "PS2",    "PS4",      "OPTIND",
                                          "OPTARG", "CDPATH", "ENV", "BASH_ENV", "PAN_KEY"};
  auto in_environment = [](const std::string &name) {
    for (char **e = environ; e != nullptr && *e != nullptr; ++e)
      if (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=')
        return true;
    return false;
  };
  for (const auto &f : fields) {
    bool unsafe = in_environment(f.print_name);
    for (const char *own : shell_own) unsafe = unsafe || f.print_name == own;
    if (unsafe) return "field " + lower(f.print_name) + " would set $" + f.print_name + "; use --prefix";
  }
  return "";
}

namespace {

// The field --print names name (in any case); error 11 for none.
const named_field &field_named(const std::vector<named_field> &fields, const std::string &name) {
  for (const auto &f : fields)
    if (panel::names_equal(f.print_name, name)) return f;
  pan_error(11, 0, name.c_str());
}

}  // namespace

std::string apply_sets(const std::vector<set_value> &sets, bool cut) {
  // named_fields reads every field back, which nothing needs without a value.
  if (sets.empty()) return "";
  const std::vector<named_field> fields = named_fields();
  for (const auto &s : sets) {
    const named_field *target = &field_named(fields, s.name);
    const std::string field = "--set " + s.name + ": ";
    // What the field is to hold: a tab is a blank, trailing blanks do not count.
    std::vector<std::string> wanted = characters(s.value);
    for (auto &ch : wanted) {
      if (ch == "\t") ch = " ";
      const auto b = static_cast<unsigned char>(ch[0]);
      if (b < 0x20 || b == 0x7F) return field + "the value holds " + described(ch);
    }
    while (!wanted.empty() && wanted.back() == " ") wanted.pop_back();
    const auto length = static_cast<std::size_t>(target->length);
    if (cells_of(wanted) > length && !cut)
      return field + "the value has " + std::to_string(cells_of(wanted)) +
             " characters, the field holds " + std::to_string(length) +
             " (--cut cuts it)";
    while (cells_of(wanted) > length) wanted.pop_back();
    std::string value;
    for (const auto &ch : wanted) value += ch;
    // The field keeps a character when it reads back as it was written.
    pan_put_field(target->name.c_str(), target->subscript, field_text_of(value).c_str());
    const std::vector<std::string> kept = characters(field_value_of(*target));
    for (std::size_t i = 0; i < wanted.size(); ++i)
      if (i >= kept.size() || kept[i] != wanted[i])
        return field + "the field cannot keep " + described(wanted[i]);
  }
  return "";
}

std::vector<uint16_t> response_keys(const settings &s) {
  std::vector<uint16_t> keys = s.keys;
  if (keys.empty()) {
    bool all_built_in = true;
    // F1-F12, Shift+F1-F12, PgUp, PgDn, Esc and Ctrl+Enter, as the library's own list.
    for (int n = 0; n < 10; ++n) keys.push_back(static_cast<uint16_t>(PAN_KEY_F1 + n * 0x100));
    keys.insert(keys.end(), {PAN_KEY_F11, PAN_KEY_F12});
    for (int n = 0; n < 10; ++n) keys.push_back(static_cast<uint16_t>(PAN_KEY_SHIFT_F1 + n * 0x100));
    keys.insert(keys.end(), {PAN_KEY_SHIFT_F11, PAN_KEY_SHIFT_F12, PAN_KEY_PGUP, PAN_KEY_PGDN,
                             PAN_KEY_ESC, PAN_KEY_CTRL_ENTER});
    for (uint16_t a : s.accept)
      all_built_in = all_built_in && std::find(keys.begin(), keys.end(), a) != keys.end();
    if (all_built_in) return {};
  }
  for (uint16_t a : s.accept)
    if (std::find(keys.begin(), keys.end(), a) == keys.end()) keys.push_back(a);
  keys.push_back(0);
  return keys;
}

void apply_checks(const settings &s) {
  if (!s.no_checks && s.checks.empty()) return;
  const std::vector<named_field> fields = named_fields();
  if (s.no_checks)
    for (const auto &f : fields) pan_check_clear(f.name.c_str(), f.subscript);
  for (const auto &c : s.checks) {
    const named_field *target = &field_named(fields, c.name);
    pan_check(target->name.c_str(), target->subscript, c.value.c_str());
  }
}

std::string failed_check_lines() {
  std::string out;
  const int count = pan_field_count();
  std::vector<pan_field_info_t> info(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) pan_field_info(k, &info[static_cast<std::size_t>(k)]);
  for (int k = 0; k < count; ++k) {
    std::string message(pan_check_message(k, nullptr, 0), '\0');
    if (message.empty()) continue;
    pan_check_message(k, message.data(), message.size() + 1);
    // UTF-8, as vistrel's text mode gives it; print names are ASCII.
    out += print_name_of(info, k) + ": " + message + "\n";
  }
  return out;
}

std::string key_name(uint16_t key) { return panel::key_name_of(key); }

bool key_code(std::string_view name, uint16_t &key) {
  const int k = panel::key_from_name(name);
  if (k < 0) return false;
  key = static_cast<uint16_t>(k);
  return true;
}

std::string shell_assignments(const std::vector<field_value> &values, uint16_t key,
                              const std::string &prefix) {
  std::string out;
  for (const auto &v : values) {
    out += prefix + v.name;
    out += '=';
    append_shell_quoted(out, v.value);
    out += '\n';
  }
  out += prefix + "PAN_KEY=" + key_name(key) + "\n";
  return out;
}

std::string json_object(const std::vector<field_value> &values, uint16_t key,
                        const std::string &prefix) {
  std::string out = "{\"key\": ";
  append_json_string(out, key_name(key));
  out += ", \"values\": {";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    append_json_string(out, prefix + values[i].name);
    out += ": ";
    append_json_string(out, values[i].value);
  }
  out += "}}\n";
  return out;
}

}  // namespace vistrel
