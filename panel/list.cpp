// List panels: the list and item records, the panel definition generated for
// a list, and the selection loop that scrolls the items through the rows'
// fields and moves the highlight bar.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "panel/internal.h"

namespace panel {

// The list record as pan_linit allocates it: the public record, then the
// blocks its items are carved from (one allocation per block, not per item:
// a list may hold millions). pan_lfree releases the blocks with the record.
struct item_block {
  item_block *next;
  std::size_t capacity;
  std::size_t used;
  pan_list_item *items() { return reinterpret_cast<pan_list_item *>(this + 1); }
};
static_assert(sizeof(item_block) % alignof(pan_list_item) == 0);

struct list_store {
  pan_list list;
  item_block *blocks;     // the newest first
  list_store *next_live;  // the next of the lists pan_linit made and pan_lfree has not released
};
static_assert(std::is_standard_layout_v<list_store>);

namespace {

constexpr int max_list_rows = 24;  // places in the selection loop's row table

struct frame_chars {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr frame_chars single_frame = {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
constexpr frame_chars double_frame = {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};

// Any other value draws no frame.
int border_of(const pan_list &list) {
  return list.border == 1 || list.border == 2 ? list.border : 0;
}

// The record's letters are 8 bytes that the caller fills: never read past them.
struct letters {
  char text[9];
  explicit letters(const char (&field)[8]) {
    std::size_t n = strnlen(field, sizeof field);
    std::memcpy(text, field, n);
    text[n] = '\0';
  }
};

std::string size_line(const pan_list &list) {
  const int r = list.row, l = list.col, h = list.height, w = list.width;
  const bool framed = border_of(list) != 0;
  char line[64];
  std::snprintf(line, sizeof line, "size %d %d %d %d", r, l, framed ? r + h + 1 : r + h - 1,
                framed ? l + w + 5 : l + w + 1);
  return line;
}

const char *text_of(const pan_list_item *item) {
  return item != nullptr && item->text != nullptr ? item->text : "";
}

// The lists pan_linit made and pan_lfree has not released, the one used
// last first. Kept beside the library state, not in it: the lists are the
// program's memory and outlive a reset of that state.
list_store *live_lists = nullptr;

constexpr std::size_t first_block_items = 16;
constexpr std::size_t largest_block_items = 1 << 16;  // 2 MB of items

list_store &store_of(pan_list *list) { return *reinterpret_cast<list_store *>(list); }

// The list as a record pan_linit made: error 18 naming the call for a null
// pointer, and for one it did not make (a record of the caller's, or one
// already released), whose blocks would be read past its end. The list
// found moves to the front, so a program's calls on one list find it first.
list_store &live_store(pan_list *list, const char *call) {
  if (list == nullptr) pan_error(err_null_argument, 0, (std::string(call) + ": list").c_str());
  for (list_store **link = &live_lists; *link != nullptr; link = &(*link)->next_live) {
    list_store *store = *link;
    if (&store->list != list) continue;
    *link = store->next_live;
    store->next_live = live_lists;
    live_lists = store;
    return *store;
  }
  pan_error(err_null_argument, 0, (std::string(call) + ": list not made by pan_linit").c_str());
}

// A zeroed item from the list's newest block, or from a new one twice as big.
pan_list_item *new_item(pan_list *list) {
  list_store &store = store_of(list);
  item_block *b = store.blocks;
  if (b == nullptr || b->used == b->capacity) {
    std::size_t n =
        b == nullptr ? first_block_items : std::min(b->capacity * 2, largest_block_items);
    void *mem = std::malloc(sizeof(item_block) + n * sizeof(pan_list_item));
    if (mem == nullptr) pan_error(err_memory, 0, "");
    b = new (mem) item_block{store.blocks, n, 0};
    store.blocks = b;
  }
  return new (b->items() + b->used++) pan_list_item{};
}

// Called on the list live_store found, which stands first.
void release_store(pan_list *list) {
  list_store *store = &store_of(list);
  live_lists = store->next_live;
  for (item_block *b = store->blocks; b != nullptr;) {
    item_block *next = b->next;
    std::free(b);
    b = next;
  }
  delete store;
}

// The item n places before item along prev, or the first one reached.
pan_list_item *back(pan_list_item *item, int n) {
  for (; n > 0 && item->prev != nullptr; --n) item = item->prev;
  return item;
}

// The item row (1-h) whose item field holds the cell, or 0.
int item_row_at(int row, int col, int h) {
  if (row < lib.active.area.top || row > lib.active.area.bottom || col < lib.active.area.left ||
      col > lib.active.area.right)
    return 0;
  if (get_char(row, col) == 0) return 0;
  int k = field_at(row, col);
  if (std::strcmp(lib.active.table[k].name, "OPT") != 0) return 0;
  int i = field_subscript(k);
  return i <= h ? i : 0;
}

// What choosing with the mouse ends the loop with: Enter where it is a
// response key, else Ctrl+Enter, the built-in list's key for yes; 0 when
// neither is (the click then only moves the bar).
uint16_t choosing_key() {
  if (is_response_key(PAN_KEY_ENTER)) return PAN_KEY_ENTER;
  if (is_response_key(PAN_KEY_CTRL_ENTER)) return PAN_KEY_CTRL_ENTER;
  return 0;
}

// A movement key: the bar moves over the rows (first and last are the items
// on the first and last row), the list scrolls at either end.
void move_bar(pan_list &list, uint16_t key, int &sel, pan_list_item *first, pan_list_item *last,
              int h) {
  switch (key) {
    case PAN_KEY_HOME:
      sel = 1;
      list.top = list.head;
      break;
    case PAN_KEY_UP:
      if (sel > 1)
        --sel;
      else if (first != nullptr && first->prev != nullptr)
        list.top = first->prev;
      break;
    case PAN_KEY_PGUP:
      sel = 1;
      if (list.top != list.head && list.top != nullptr) list.top = back(list.top, h);
      break;
    case PAN_KEY_END:
      sel = h;
      if (last != list.tail && list.tail != nullptr) list.top = back(list.tail, h - 1);
      break;
    case PAN_KEY_DOWN:
      if (sel < h)
        ++sel;
      else if (last != nullptr && last->next != nullptr)
        list.top = list.top->next;
      break;
    case PAN_KEY_PGDN:
      sel = h;
      if (last != list.tail && last != nullptr) {
        pan_list_item *q = last;
        for (int i = 0; i < h && q->next != nullptr; ++i) q = q->next;
        list.top = back(q, h - 1);
      }
      break;
    default:
      break;
  }
}

// The rows again from top on, after a scroll.
void show_from(pan_list_item *top, pan_list_item **rows, int h) {
  for (int i = 1; i <= h; ++i) {
    rows[i - 1] = top;
    pan_put_field("opt", i, text_of(top));
    if (top != nullptr) top = top->next;
  }
}

}  // namespace

std::string list_definition(const pan_list &list) {
  const int h = list.height;
  const std::size_t w = list.width > 0 ? static_cast<std::size_t>(list.width) : 0;
  const int border = border_of(list);
  const frame_chars &fc = border == 2 ? double_frame : single_frame;
  const letters item(list.item_attr);

  // Without letters the word is left out, so the default attribute applies;
  // the $ line, whose next word would be taken for letters, carries U, which
  // changes nothing either.
  const bool no_letters = item.text[std::strspn(item.text, " ")] == '\0';
  const char *const item_word = no_letters ? "U" : item.text;
  char header[160];
  std::snprintf(header, sizeof header, "%s\nbackground %d\ntag $ %s opt\ntag #%s%s\n",
                size_line(list).c_str(), list.background, item_word, no_letters ? "" : " ",
                no_letters ? "" : item.text);
  try {
    std::string text;
    text.reserve(std::strlen(header) + static_cast<std::size_t>(h > 0 ? h + 2 : 2) * (w + 7) + 1);
    text += header;
    auto rule = [&](char left, char right) {
      text += '#';
      text += left;
      text.append(w + 2, fc.horizontal);
      text += right;
      text += '\n';
    };
    if (border != 0) rule(fc.top_left, fc.top_right);
    for (int i = 0; i < h; ++i) {
      if (border != 0) {
        text += ' ';
        text += fc.vertical;
      }
      text += '$';
      text.append(w, ' ');
      text += '#';
      if (border != 0) text += fc.vertical;
      text += '\n';
    }
    if (border != 0) rule(fc.bottom_left, fc.bottom_right);
    return text;
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

}  // namespace panel

using namespace panel;

extern "C" {

pan_list *pan_linit(void) {
  auto *store = new (std::nothrow) list_store{};
  if (store == nullptr) pan_error(err_memory, 0, "");
  store->next_live = live_lists;
  live_lists = store;
  pan_list *list = &store->list;
  list->background = 0;
  std::strcpy(list->item_attr, "p7");
  std::strcpy(list->select_attr, "pr7");
  list->border = 0;
  list->row = 0;
  list->col = 0;
  list->height = 3;
  list->width = 10;
  list->head = list->tail = list->current = list->top = nullptr;
  return list;
}

pan_list_item *pan_ladd(pan_list *list, const char *text, void *data) {
  live_store(list, "pan_ladd");
  pan_list_item *item = new_item(list);
  item->text = text;
  item->data = data;
  item->next = nullptr;
  item->prev = list->tail;
  if (list->head == nullptr)
    list->head = item;
  else
    list->tail->next = item;
  list->tail = item;
  return item;
}

void pan_lfree(pan_list *list, int free_texts, int free_data) {
  live_store(list, "pan_lfree");
  pan_list_item *item = list->head;
  while (item != nullptr) {
    // The texts and data were handed over by the caller: plain malloc blocks.
    if (free_texts != 0 && item->text != nullptr) std::free(const_cast<char *>(item->text));
    if (free_data != 0 && item->data != nullptr) std::free(item->data);
    item = item->next;
  }
  release_store(list);
}

void pan_lact(pan_list *list) {
  live_store(list, "pan_lact");
  if (!lib.started) pan_error(err_not_started, 0, "pan_lact");
  // One refresh for the panel and its rows together.
  const shown_on_return on_return;
  // Counted only as far as the rows go: a list may be long.
  long count = 0;
  for (const pan_list_item *p = list->head; p != nullptr && count < list->height; p = p->next)
    ++count;
  if (list->height > count) list->height = static_cast<int16_t>(count);
  // The row table has 24 places, and a negative width has no item line.
  if (list->height > max_list_rows || list->width < 0)
    pan_error(err_size, 0, size_line(*list).c_str());

  {
    std::string text = list_definition(*list);
    pan_activate(text.c_str());
  }
  list->top = list->head;
  list->current = list->head;
  pan_list_item *rows[max_list_rows];
  show_from(list->top, rows, list->height);
}

uint16_t pan_lexec(pan_list *list) {
  live_store(list, "pan_lexec");
  if (lib.depth == 0) pan_error(err_not_active, 0, "");
  // The rows rewritten and the bar moved show at each wait, and as left
  // when the loop returns.
  const shown_on_return on_return;
  int h = list->height;
  if (h < 0) h = 0;
  if (h > max_list_rows) h = max_list_rows;
  const letters item_attr(list->item_attr);
  const letters select_attr(list->select_attr);

  // rows[i - 1] is the item shown on row i.
  pan_list_item *rows[max_list_rows] = {};
  int sel = 1, barred = 1;  // the row the bar goes to, the row it is painted on
  bool bar_painted = false;  // a current item off the rows leaves row 1 unbarred
  show_from(list->top, rows, h);
  for (int i = 1; i <= h; ++i) {
    const bool current = rows[i - 1] != nullptr && rows[i - 1] == list->current;
    if (current) {
      sel = i;
      bar_painted = true;
    }
    pan_field_attr("opt", i, current ? select_attr.text : item_attr.text);
  }

  const uint32_t running = lib.active.id;
  for (;;) {
    if (h > 0 && rows[0] != list->top) show_from(list->top, rows, h);
    if (sel != barred) {
      pan_field_attr("opt", barred, item_attr.text);
      pan_field_attr("opt", sel, select_attr.text);
      barred = sel;
      bar_painted = true;
    }
    if (const int k = h > 0 ? find_field("opt", sel) : -1; k >= 0) {
      lib.bar = cursor_next({lib.active.table[k].row, lib.active.table[k].col});
      lib.bar_panel = running;
    }

    const input_event in = get_input("pan_lexec");
    // An idle function may have destroyed the list panel or covered it.
    if (lib.active.id != running) pan_error(err_not_active, 0, "pan_lexec");
    uint16_t key = in.key;
    if (in.is_mouse) {
      if (h == 0) continue;
      const mouse_report &m = in.mouse;
      // The wheel moves the bar as Up and Down do.
      if (m.type == mouse_report::kind::wheel_up) {
        key = PAN_KEY_UP;
      } else if (m.type == mouse_report::kind::wheel_down) {
        key = PAN_KEY_DOWN;
      } else {
        int i =
            m.type == mouse_report::kind::press && m.button == 0 ? item_row_at(m.row, m.col, h) : 0;
        if (i == 0 || rows[i - 1] == nullptr) continue;
        if (i == sel && !bar_painted) {
          pan_field_attr("opt", sel, select_attr.text);
          bar_painted = true;
          continue;
        }
        // The first click of a double click bars the item, the second
        // finds it barred and chooses it.
        uint16_t choose = i == sel ? choosing_key() : 0;
        sel = i;
        if (choose == 0) continue;
        list->current = rows[sel - 1];
        return choose;
      }
    } else if (is_response_key(key) || key == PAN_KEY_RESIZE) {
      list->current = h > 0 ? rows[sel - 1] : nullptr;
      return key;
    }
    // Characters never search the list; a list without rows has nothing to move.
    if ((key & 0xFF) != 0 || h == 0) continue;

    move_bar(*list, key, sel, rows[0], rows[h - 1], h);
  }
}

}  // extern "C"
