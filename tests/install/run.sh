#!/usr/bin/env bash
# Installs the toolkit into a temporary prefix and builds, against the
# installed files only, a C program with pkg-config and a C++ program with
# find_package; then checks DESTDIR staging.
set -euo pipefail
build=${PANEL_BUILD:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/vistrel bin/strafo bin/tarvex include/panel/pan.h share/man/man1/vistrel.1 \
         share/man/man1/strafo.1 share/man/man1/tarvex.1 share/man/man3/panelkit.3 share/man/man5/pan.5; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
lib=$(find "$prefix" -name libpanelkit.a | head -n 1)
[ -n "$lib" ] || fail "missing libpanelkit.a"
[ -z "$(find "$prefix" -name 'libpanel.*' -o -name 'panel.pc')" ] || fail "a name that ncurses' panel library owns was installed"
pc=$(dirname "$(find "$prefix" -name panelkit.pc | head -n 1)")
[ -f "$pc/panelkit.pc" ] || fail "missing panelkit.pc"

mkdir -p "$tmp/c"
cat > "$tmp/c/hello.c" <<'C'
#include <panel/pan.h>
#include <stdio.h>
#include <string.h>

/* Loads a panel into video memory (no terminal needed) and reads a field. */
int main(void) {
  char buf[82];
  const char *def = "size 0 0 1 20\ntag $ p\ntag # u name\n$Name:#hello     $\n";
  int lines = 0;
  for (char *l = pan_gets(buf, def); l != NULL; l = pan_gets(buf, NULL)) ++lines;
  pan_activate(def);
  pan_get_field("name", 1, buf);
  printf("%d lines, field [%s]\n", lines, buf);
  return strcmp(buf, "hello     ") == 0 ? 0 : 1;
}
C
cc -std=c99 -Wall -Wextra -Werror -o "$tmp/c/hello" "$tmp/c/hello.c" \
  $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs panelkit)
out=$("$tmp/c/hello")
[ "$out" = "4 lines, field [hello     ]" ] || fail "C program printed: $out"

mkdir -p "$tmp/cpp"
cat > "$tmp/cpp/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.20)
project(uses_panelkit CXX)
find_package(panelkit REQUIRED)
add_executable(app app.cpp)
target_compile_options(app PRIVATE -Wall -Wextra -Werror)
target_link_libraries(app PRIVATE panelkit::panel)
CM
cat > "$tmp/cpp/app.cpp" <<'CPP'
#include <panel/pan.h>

#include <iostream>
#include <string>

int main() {
  pan_activate("size 0 0 1 9\ntag $\n$abc\n");
  char buf[100];
  pan_put_field("", 1, "C++ works");
  pan_get_field("", 1, buf);
  std::cout << std::string(buf, 9) << '\n';
  pan_destroy();
  return 0;
}
CPP
cmake -S "$tmp/cpp" -B "$tmp/cpp/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/cpp/build" >/dev/null
out=$("$tmp/cpp/build/app")
[ "$out" = "C++ works" ] || fail "C++ program printed: $out"

DESTDIR="$tmp/stage" cmake --install "$build" --prefix /opt/panelkit >/dev/null
[ -x "$tmp/stage/opt/panelkit/bin/vistrel" ] || fail "DESTDIR was not honoured"
echo "1 passed, 0 failed"
