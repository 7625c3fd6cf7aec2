/* showprobe: the end-to-end tests' probe of what the terminal shows between
 * waits, written as a C program using pan.h alone. Each mode paints, then
 * works without calling the library (sleeping, or waiting for a file the
 * test creates), so what the screen holds meanwhile is what the calls left.
 *
 *   showprobe busy|progress|dialog|after|idle|resize|first DIR
 *
 * DIR receives the probe's progress as empty files (NAME written before a
 * step, NAME.done after it); the test creates goN files to let it go on.
 * Codes and text the test reads go to standard output. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "panel/pan.h"

static const char *dir;

static void nap(long ms) {
  struct timespec t;
  t.tv_sec = ms / 1000;
  t.tv_nsec = (ms % 1000) * 1000000L;
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

static void path_of(char *out, size_t size, const char *name) {
  snprintf(out, size, "%s/%s", dir, name);
}

/* Marks a step: an empty file NAME in DIR. */
static void mark(const char *name) {
  char path[4096];
  FILE *f;
  path_of(path, sizeof path, name);
  f = fopen(path, "w");
  if (f != NULL) fclose(f);
}

/* Work the library knows nothing of: polling for the test's file NAME. */
static void wait_for(const char *name) {
  char path[4096];
  path_of(path, sizeof path, name);
  while (access(path, F_OK) != 0) nap(10);
}

static const char *const busy_panel =
    "size 10 20 12 59\n"
    "background 1\n"
    "tag $ hp\n"
    "$\n"
    "         Please wait: working\n";

static const char *const progress_panel =
    "size 5 10 7 49\n"
    "background 3\n"
    "tag $ p\n"
    "tag # u bar\n"
    "$\n"
    " Progress:#                    $\n";

static const char *const form_panel =
    "size 2 2 8 50\n"
    "background 1\n"
    "tag $ p\n"
    "tag # r name\n"
    "$\n"
    " Name:#                    $\n"
    "\n"
    " The form under the dialog\n";

static const char *const dialog_panel =
    "size 4 10 6 40\n"
    "background 4\n"
    "tag $ hp\n"
    "$\n"
    "   Save the changes? (Y/N)\n";

static const char *const popup_panel =
    "size 12 30 14 60\n"
    "background 2\n"
    "tag $ hp\n"
    "$\n"
    "     Idle pop-up: press Esc\n";

static int busy(void) {
  pan_init();
  pan_activate(busy_panel);
  mark("sleep");
  sleep(1);
  mark("sleep.done");
  pan_destroy();
  return 0;
}

static int progress(void) {
  static const char *const steps[] = {"step one", "step two", "step three"};
  char go[16];
  int i;
  pan_init();
  pan_activate(progress_panel);
  for (i = 0; i < 3; ++i) {
    pan_put_field("bar", 1, steps[i]);
    snprintf(go, sizeof go, "go%d", i + 1);
    wait_for(go);
  }
  pan_destroy();
  return 0;
}

static int dialog(void) {
  pan_init();
  pan_activate(form_panel);
  pan_put_field("name", 1, "Ada");
  pan_activate(dialog_panel);
  wait_for("go1");
  pan_destroy();
  /* Saving the file: the dialog must be gone from the terminal meanwhile. */
  wait_for("go2");
  pan_destroy();
  return 0;
}

static int after(void) {
  char line[100];
  uint16_t key;
  pan_init();
  pan_activate(form_panel);
  pan_destroy();
  printf("message after the form\n");
  fflush(stdout);
  mark("sound");
  pan_sound(440, 100);
  mark("sound.done");
  mark("delay");
  pan_delay(50);
  mark("delay.done");
  mark("key");
  key = pan_get_key();
  printf("key %04X\n", (unsigned)key);
  fflush(stdout);
  if (fgets(line, sizeof line, stdin) == NULL) return 1;
  printf("line %s", line);
  return 0;
}

static int idle_calls;

static void pop_up(void) {
  if (++idle_calls == 1) pan_activate(popup_panel);
}

static int idle(void) {
  uint16_t key;
  pan_init();
  pan_activate(form_panel);
  pan_idle_func(pop_up);
  key = pan_execute("", 1, 0);
  pan_destroy();
  pan_destroy();
  printf("key %04X\n", (unsigned)key);
  return 0;
}

/* The window resized while the program works (the signal comes outside any
 * wait): the next key read still reports it. */
static int resize(void) {
  uint16_t key;
  int rows, cols;
  pan_init();
  pan_activate(form_panel);
  pan_resize_key(1);
  mark("work");
  wait_for("go1");
  key = pan_get_key();
  pan_terminal_size(&rows, &cols);
  pan_destroy();
  printf("key %04X %dx%d\n", (unsigned)key, cols, rows);
  return 0;
}

/* Between pan_init and the first panel the terminal shows what it showed:
 * the program's output stays in sight until a panel is drawn. Standard
 * error is held from then on. */
static int first(void) {
  pan_init();
  printf("printed before the first panel\n");
  fflush(stdout);
  fputs("error before the first panel\n", stderr);
  mark("init");
  wait_for("go1");
  pan_activate(busy_panel);
  fputs("error under the panel\n", stderr);
  mark("shown");
  wait_for("go2");
  pan_destroy();
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fputs("usage: showprobe busy|progress|dialog|after|idle|resize|first DIR\n", stderr);
    return 2;
  }
  dir = argv[2];
  if (strcmp(argv[1], "busy") == 0) return busy();
  if (strcmp(argv[1], "progress") == 0) return progress();
  if (strcmp(argv[1], "dialog") == 0) return dialog();
  if (strcmp(argv[1], "after") == 0) return after();
  if (strcmp(argv[1], "idle") == 0) return idle();
  if (strcmp(argv[1], "resize") == 0) return resize();
  if (strcmp(argv[1], "first") == 0) return first();
  fprintf(stderr, "showprobe: unknown mode %s\n", argv[1]);
  return 2;
}
