/* launch: starts one program as its direct child and reports what the
 * harness cannot see from outside: when it started and ended on the
 * monotonic clock, and the peak resident memory of that process itself. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/*   launch REPORT PROGRAM [ARG...]
 * REPORT.pid receives "pid start_ns" as soon as the child runs; REPORT, once the
 * child has ended, "start_ns end_ns status maxrss_kb utime_us stime_us".
 * Linked statically: the child's peak includes the pages it shared with
 * this process before exec, which are then only a few. */

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void write_file(const char *path, const char *text) {
  char tmp[4096];
  FILE *f;
  snprintf(tmp, sizeof tmp, "%s.tmp", path);
  f = fopen(tmp, "w");
  if (f == NULL) return;
  fputs(text, f);
  fclose(f);
  rename(tmp, path);
}

int main(int argc, char **argv) {
  char path[4096], text[256];
  long long start, end;
  struct rusage ru;
  int status = 0;
  pid_t pid;

  if (argc < 3) {
    fputs("usage: launch REPORT PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  start = now_ns();
  pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  snprintf(path, sizeof path, "%s.pid", argv[1]);
  snprintf(text, sizeof text, "%d %lld\n", (int)pid, start);
  write_file(path, text);
  if (wait4(pid, &status, 0, &ru) != pid) return 2;
  end = now_ns();
  snprintf(text, sizeof text, "%lld %lld %d %ld %ld %ld\n", start, end,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ru.ru_maxrss,
           (long)(ru.ru_utime.tv_sec * 1000000L + ru.ru_utime.tv_usec),
           (long)(ru.ru_stime.tv_sec * 1000000L + ru.ru_stime.tv_usec));
  write_file(argv[1], text);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
