/* formlib_form: the benchmark's competitor on ncurses' form library. Shows
 * the eight fields of form8.pan in a framed box, in the same places and
 * colours, lets the user type into them and ends on Esc. */
#include <curses.h>
#include <form.h>
#include <locale.h>

static const char *const labels[8] = {
    "Name:", "Company:", "Street:", "City:", "Postcode:", "Country:", "Phone:", "Mail:"};

int main(void) {
  FIELD *fields[9];
  FORM *form;
  WINDOW *win, *frame, *sub;
  wint_t ch;
  int i, r;

  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  /* The same escape delay as the panel library's. */
  set_escdelay(25);
  start_color();
  init_pair(1, COLOR_WHITE + 8, COLOR_BLUE); /* frame and labels: 1Fh */
  init_pair(2, COLOR_BLUE, COLOR_WHITE);     /* input fields: 71h */

  win = newwin(12, 48, 6, 16);
  wbkgd(win, COLOR_PAIR(1));
  keypad(win, TRUE);
  frame = derwin(win, 12, 46, 0, 1);
  wborder_set(frame, WACS_D_VLINE, WACS_D_VLINE, WACS_D_HLINE, WACS_D_HLINE, WACS_D_ULCORNER,
              WACS_D_URCORNER, WACS_D_LLCORNER, WACS_D_LRCORNER);
  mvwaddstr(win, 1, 4, "Customer");
  for (i = 0; i < 8; ++i) {
    mvwaddstr(win, 3 + i, 4, labels[i]);
    fields[i] = new_field(1, 20, i, 0, 0, 0);
    set_field_back(fields[i], COLOR_PAIR(2));
  }
  fields[8] = NULL;
  form = new_form(fields);
  sub = derwin(win, 8, 20, 3, 15);
  set_form_win(form, win);
  set_form_sub(form, sub);
  post_form(form);
  wrefresh(win);

  for (;;) {
    r = wget_wch(win, &ch);
    if (r == OK && ch == 27) break;
    if (r == KEY_CODE_YES) {
      switch (ch) {
        case KEY_DOWN:
          form_driver(form, REQ_NEXT_FIELD);
          break;
        case KEY_UP:
          form_driver(form, REQ_PREV_FIELD);
          break;
        case KEY_LEFT:
          form_driver(form, REQ_PREV_CHAR);
          break;
        case KEY_RIGHT:
          form_driver(form, REQ_NEXT_CHAR);
          break;
        case KEY_BACKSPACE:
          form_driver(form, REQ_DEL_PREV);
          break;
        default:
          break;
      }
    } else if (r == OK) {
      if (ch == '\t' || ch == '\r')
        form_driver(form, REQ_NEXT_FIELD);
      else if (ch == 127 || ch == 8)
        form_driver(form, REQ_DEL_PREV);
      else
        form_driver_w(form, OK, (wchar_t)ch);
    }
    wrefresh(win);
  }

  unpost_form(form);
  free_form(form);
  for (i = 0; i < 8; ++i) free_field(fields[i]);
  delwin(sub);
  delwin(frame);
  delwin(win);
  endwin();
  return 0;
}
