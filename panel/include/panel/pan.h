/* Public interface of the panel library: text-mode screen forms ("panels")
 * in an 80 x 25 area of the terminal. Compiles as C (C99 and later) and C++.
 * Every error is fatal: the library reports it and ends the program. */
#ifndef PANEL_PAN_H
#define PANEL_PAN_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#if defined(__cplusplus)
#define PAN_NORETURN [[noreturn]]
#elif defined(__GNUC__)
#define PAN_NORETURN __attribute__((noreturn))
#else
#define PAN_NORETURN
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Key codes as pan_get_key returns them: a character (1-255) with high byte
 * 0, or a scan code in the high byte with low byte 0. */
#define PAN_KEY_F1 0x3B00
#define PAN_KEY_F2 0x3C00
#define PAN_KEY_F3 0x3D00
#define PAN_KEY_F4 0x3E00
#define PAN_KEY_F5 0x3F00
#define PAN_KEY_F6 0x4000
#define PAN_KEY_F7 0x4100
#define PAN_KEY_F8 0x4200
#define PAN_KEY_F9 0x4300
#define PAN_KEY_F10 0x4400
#define PAN_KEY_F11 0x8500
#define PAN_KEY_F12 0x8600
#define PAN_KEY_SHIFT_F1 0x5400
#define PAN_KEY_SHIFT_F10 0x5D00
#define PAN_KEY_SHIFT_F11 0x8700
#define PAN_KEY_SHIFT_F12 0x8800
#define PAN_KEY_HOME 0x4700
#define PAN_KEY_UP 0x4800
#define PAN_KEY_PGUP 0x4900
#define PAN_KEY_LEFT 0x4B00
#define PAN_KEY_RIGHT 0x4D00
#define PAN_KEY_END 0x4F00
#define PAN_KEY_DOWN 0x5000
#define PAN_KEY_PGDN 0x5100
#define PAN_KEY_INSERT 0x5200
#define PAN_KEY_DELETE 0x5300
#define PAN_KEY_CTRL_END 0x7500
#define PAN_KEY_SHIFT_TAB 0x0F00
#define PAN_KEY_KP_ENTER 0xE00D
#define PAN_KEY_BACKSPACE 0x0008
#define PAN_KEY_TAB 0x0009
#define PAN_KEY_CTRL_ENTER 0x000A
#define PAN_KEY_ENTER 0x000D
#define PAN_KEY_ESC 0x001B
/* A line end inside text pasted into the terminal: a key without a
 * character, so pasted text never acts as Enter or Ctrl+Enter. */
#define PAN_KEY_PASTE_LINE_END 0xFE00
/* In UTF-8 text mode, a typed character other than ASCII: pan_key_char
 * gives its code point. */
#define PAN_KEY_CHAR 0xFC00
/* After pan_resize_key(1), a change of the terminal's size: the view is
 * placed afresh and the screen drawn again, then pan_get_key returns this
 * key and pan_execute and pan_lexec end with it (checks not run), so a
 * program can place its panels for the new size. Off by default. */
#define PAN_KEY_RESIZE 0xFB00
void pan_resize_key(int on);

/* Text encoding of every string crossing this interface (field values in
 * and out, list item texts, names): code page 437, the default, or UTF-8.
 * May be called at any time. */
#define PAN_TEXT_CP437 0
#define PAN_TEXT_UTF8 1
void pan_text_encoding(int encoding);
/* The code point of the PAN_KEY_CHAR key pan_get_key returned last. */
uint32_t pan_key_char(void);

/* Screen, keyboard and errors. */
void pan_init(void);
uint16_t pan_get_key(void);
void pan_idle_func(void (*func)(void));
void pan_sound(int frequency, int hundredths);
void pan_delay(int hundredths);
PAN_NORETURN void pan_error(int number, int line, const char *detail);
/* The exit status pan_error ends the program with: 1 until a program
 * chooses another from 1 to 255 (any other value chooses 1 again). */
void pan_error_status(int status);
/* 1 when the display shows colours, 0 for the monochrome look (no colours,
 * or NO_COLOR set); known after pan_init. */
int pan_colour_display(void);
/* The terminal's size in character cells, after pan_init: it may be smaller
 * or larger than the 80 x 25 screen (the screen is then shown through a
 * view, centred on a larger terminal). 25 x 80 without a terminal. */
void pan_terminal_size(int *rows, int *cols);

/* Loading panels: a panel name (NAME.pan in the current directory, then
 * along PANEL_PATH, then along PATH), or a whole definition when the string
 * contains a line feed. */
void pan_activate(const char *definition);
FILE *pan_open(const char *name);
char *pan_gets(char *buffer, const char *definition);
void pan_destroy(void);

/* The field input loop. The response-key list ends with 0 and is used in
 * place while installed; NULL installs the built-in list again. */
uint16_t pan_execute(const char *name, int subscript, int sound);
void pan_resp_keys(const uint16_t *keys);

extern int16_t pan_row;
extern int16_t pan_col;
extern char pan_field_name[9];
extern int16_t pan_field_sub;

/* Line editing in pan_execute, off until a program asks for it: Backspace
 * deletes the character before the cursor, Ctrl+U clears the field, Ctrl+K
 * clears to its end, Ctrl+A/Home and Ctrl+E/End go to the field's start and
 * to just after its text; the cursor enters a field after its text, typing
 * never runs on into the next field and never pushes a character out, and
 * control characters are refused instead of typed. */
void pan_line_editing(int on);

/* The fields of the active panel in reading order; field 0 starts at the
 * panel's top-left cell. pan_field_count is 0 with no panel active;
 * pan_field_info fills out and returns 1 for an index from 0 to the count
 * less one, and returns 0 for any other. */
typedef struct pan_field_info_t {
  char name[9];      /* upper case; empty for an unnamed field */
  int subscript;     /* its number among the fields of that name, from 1 */
  int row;           /* the start cell, on the 80 x 25 screen */
  int col;
  int length;        /* cells of text after the start cell */
  int is_protected;  /* 1 when the user cannot type into it */
  char letters[9];   /* its attribute letters, upper case */
} pan_field_info_t;
int pan_field_count(void);
int pan_field_info(int index, pan_field_info_t *out);

/* Field access by name and subscript (counted from 1). pan_get_field's
 * buffer needs room for the field's length plus one byte, in UTF-8 text
 * mode 4 bytes per cell plus one; pan_field_size gives the bytes the
 * field's current text needs, terminator included. */
void pan_get_field(const char *name, int subscript, char *buffer);
size_t pan_field_size(const char *name, int subscript);
void pan_put_field(const char *name, int subscript, const char *text);
void pan_field_attr(const char *name, int subscript, const char *letters);

/* Field checks on the active panel, in the text of a panel file's check
 * lines: "required", "int MIN MAX", "number MIN MAX", "chars SET", "length
 * MIN MAX", "oneof A,B,C", "match ERE", "same NAME", "message TEXT". A
 * response key outside the skip list (Esc alone unless set; the list ends
 * with 0 and is copied, NULL restores Esc) runs them in pan_execute.
 * pan_validate runs them now: 0 when all pass, else the failing field's
 * index + 1 with pan_field_name and pan_field_sub set. The program's own
 * check runs after the rules: 0 accepts; another value refuses, naming the
 * field of that index + 1 when there is one. */
void pan_check(const char *name, int subscript, const char *rule);
void pan_check_clear(const char *name, int subscript);
void pan_skip_keys(const uint16_t *keys);
int pan_validate(void);
void pan_check_func(int (*func)(void));
/* The message of the first failing rule of field index (as pan_field_info
 * numbers fields) in buffer, snprintf-like: the length of the whole message,
 * 0 when the field's rules pass or it has none. */
size_t pan_check_message(int index, char *buffer, size_t size);

/* Without a terminal: pan_no_terminal, called before pan_init, keeps the
 * panels in memory only (colour unless NO_COLOR is set), for programs that
 * render them; reading a key then is error 1. pan_render writes the active
 * panel's rectangle to out as UTF-8 text, as text with ANSI colours, or as
 * an HTML document titled title, one line per row; it flushes out, so
 * ferror(out) tells whether it was written. */
#define PAN_RENDER_TEXT 0
#define PAN_RENDER_ANSI 1
#define PAN_RENDER_HTML 2
void pan_no_terminal(void);
/* Undoes pan_no_terminal, with no panel active: the next pan_init takes the
 * terminal. So a program can load and check a panel in memory, where no
 * terminal is needed, before it shows it. */
void pan_use_terminal(void);
void pan_render(FILE *out, int format, const char *title);

/* List panels. */
typedef struct pan_list_item {
  const char *text;
  void *data;
  struct pan_list_item *next;
  struct pan_list_item *prev;
} pan_list_item;

typedef struct pan_list {
  int16_t background;
  char item_attr[8];
  char select_attr[8];
  int16_t border;
  int16_t row;
  int16_t col;
  int16_t height;
  int16_t width;
  pan_list_item *head;
  pan_list_item *tail;
  pan_list_item *current;
  pan_list_item *top;
} pan_list;

pan_list *pan_linit(void);
pan_list_item *pan_ladd(pan_list *list, const char *text, void *data);
void pan_lfree(pan_list *list, int free_texts, int free_data);
void pan_lact(pan_list *list);
uint16_t pan_lexec(pan_list *list);

/* Text conversion between code page 437 (field text) and UTF-8, snprintf-like:
 * at most size bytes are written, terminator included (none when size is 0),
 * a UTF-8 sequence is never cut, and the result is the length the whole
 * conversion needs, without the terminator. A character code page 437 lacks,
 * and invalid UTF-8, become '?'. NULL text converts as the empty string. */
size_t pan_cp437_to_utf8(const char *text, char *buffer, size_t size);
size_t pan_utf8_to_cp437(const char *text, char *buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
