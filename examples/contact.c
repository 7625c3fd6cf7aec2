/* contact: a C program that carries its form inside (contact.h is made from
 * contact.pan by strafo at build time), fills the two fields from its
 * arguments, and prints what the user typed. Field text is code page 437;
 * the arguments and the output are UTF-8, converted by the library. */
#include <stdio.h>
#include <string.h>

#include "panel/pan.h"

/* The generated header holds a string literal in a char *, a panel may be
 * longer than the 4095 characters C99 promises for a string, and its box
 * drawing is code page 437, which clang would take for broken UTF-8. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#pragma GCC diagnostic ignored "-Woverlength-strings"
#ifdef __clang__
#pragma GCC diagnostic ignored "-Winvalid-source-encoding"
#endif
#include "contact.h"
#pragma GCC diagnostic pop

static const uint16_t keys[] = {PAN_KEY_ENTER, PAN_KEY_ESC, 0};

static void trim(char *s) {
  size_t n = strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
}

/* Puts a UTF-8 argument into a field; what does not fit a row is cut. */
static void put_utf8(const char *field, const char *utf8) {
  char text[81];
  pan_utf8_to_cp437(utf8, text, sizeof text);
  pan_put_field(field, 1, text);
}

/* Prints a field's code page 437 text as UTF-8: 3 bytes a character at most. */
static void print_utf8(const char *label, const char *text) {
  char utf8[3 * 81 + 1];
  pan_cp437_to_utf8(text, utf8, sizeof utf8);
  printf("%s: %s\n", label, utf8);
}

int main(int argc, char **argv) {
  char name[82], mail[82];
  int accepted;
  pan_init();
  pan_resp_keys(keys);
  pan_activate(contact);
  if (argc > 1) put_utf8("name", argv[1]);
  if (argc > 2) put_utf8("mail", argv[2]);
  accepted = pan_execute("", 1, 0) == PAN_KEY_ENTER;
  /* The text lives only on the screen: read it before the panel goes. */
  pan_get_field("name", 1, name);
  pan_get_field("mail", 1, mail);
  trim(name);
  trim(mail);
  /* With its last panel gone the library gives the terminal back, so the
   * lines land on the normal screen. */
  pan_destroy();
  if (!accepted) return 1;
  print_utf8("name", name);
  print_utf8("mail", mail);
  return 0;
}
