/* contact: a C program that carries its form inside (contact.h is made from
 * contact.pan by strafo at build time), fills the two fields from its
 * arguments, and prints what the user typed. */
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

int main(int argc, char **argv) {
  char name[82], mail[82];
  int accepted;
  pan_init();
  pan_resp_keys(keys);
  pan_activate(contact);
  if (argc > 1) pan_put_field("name", 1, argv[1]);
  if (argc > 2) pan_put_field("mail", 1, argv[2]);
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
  printf("name: %s\nmail: %s\n", name, mail);
  return 0;
}
