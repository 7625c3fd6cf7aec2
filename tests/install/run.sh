#!/usr/bin/env bash
# Installs the toolkit into a temporary prefix and builds, against the
# installed files only, C, C++ and mixed CMake projects (one embedding a panel
# with the installed strafo), pkg-config builds (static too) and the link line
# by hand; then makes the Debian packages, unpacks them into a scratch root and
# builds and runs the C and C++ examples against that. Every program runs.
set -euo pipefail
build=${PANEL_BUILD:?}
source_dir=${PANEL_SOURCE:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
# Nothing of the build or source tree may leak into the consumers' builds.
export PKG_CONFIG_PATH="" CMAKE_PREFIX_PATH=""

fail() { echo "FAIL: $*" >&2; exit 1; }
checks=0
pass() { checks=$((checks + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/vistrel bin/strafo bin/tarvex include/panel/pan.h lib/libpanelkit.a lib/pkgconfig/panelkit.pc \
         lib/cmake/panelkit/panelkitConfig.cmake lib/cmake/panelkit/PanelEmbed.cmake \
         share/man/man1/vistrel.1 share/man/man1/strafo.1 share/man/man1/tarvex.1 share/man/man3/panelkit.3 \
         share/man/man5/pan.5; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
[ -z "$(find "$prefix" -name 'libpanel.*' -o -name 'panel.pc')" ] || fail "a name that ncurses' panel library owns was installed"
pass

# ---- the consumers' sources ---------------------------------------------------
src=$tmp/src
mkdir -p "$src"
cat > "$src/form.pan" <<'PAN'
size 0 0 1 20
tag $ p
tag # u name
$Name:#embedded  $
PAN
# A C program with its panel inside (form.h from form.pan at build time); it
# loads the panel into video memory, which needs no terminal (pan_no_terminal).
cat > "$src/form.c" <<'C'
#include <panel/pan.h>
#include <stdio.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#pragma GCC diagnostic ignored "-Woverlength-strings"
#include "form.h"
#pragma GCC diagnostic pop

int main(void) {
  char buf[82];
  pan_no_terminal();
  pan_init();
  pan_activate(form);
  pan_get_field("name", 1, buf);
  pan_destroy();
  printf("C [%s]\n", buf);
  return 0;
}
C
cat > "$src/app.cpp" <<'CPP'
#include <panel/pan.h>

#include <iostream>
#include <string>

int main() {
  pan_no_terminal();
  pan_init();
  pan_activate("size 0 0 1 9\ntag $\n$abc\n");
  char buf[100];
  pan_put_field("", 1, "C++ works");
  pan_get_field("", 1, buf);
  std::cout << std::string(buf, 9) << '\n';
  pan_destroy();
  return 0;
}
CPP
cat > "$src/hello.c" <<'C'
#include <panel/pan.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  char buf[82];
  const char *def = "size 0 0 1 20\ntag $ p\ntag # u name\n$Name:#hello     $\n";
  int lines = 0;
  for (char *l = pan_gets(buf, def); l != NULL; l = pan_gets(buf, NULL)) ++lines;
  pan_no_terminal();
  pan_init();
  pan_activate(def);
  pan_get_field("name", 1, buf);
  printf("%d lines, field [%s]\n", lines, buf);
  return strcmp(buf, "hello     ") == 0 ? 0 : 1;
}
C
# One CMake project for the languages given: form (C, embedding form.pan)
# where C is enabled, app where C++ is.
cat > "$src/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.20)
string(REPLACE " " ";" languages "${CONSUMER_LANGUAGES}")
project(consumer ${languages})
find_package(panelkit REQUIRED)
if(CMAKE_C_COMPILER_LOADED)
  add_executable(form form.c)
  target_compile_options(form PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(form PRIVATE panelkit::panel)
  panel_embed(form form.pan)
endif()
if(CMAKE_CXX_COMPILER_LOADED)
  add_executable(app app.cpp)
  target_compile_options(app PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(app PRIVATE panelkit::panel)
endif()
CM

# consumer DIR PREFIX LANGUAGES...: configures and builds the project against
# PREFIX and checks that the package found is the one under PREFIX.
consumer() {
  local dir=$1 root=$2
  shift 2
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_PREFIX_PATH="$root" "-DCONSUMER_LANGUAGES=$*" >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; fail "configuring the $* project"; }
  grep -qx "panelkit_DIR:PATH=$root/lib/cmake/panelkit" "$dir/CMakeCache.txt" || fail "$* project found another panelkit"
  cmake --build "$dir" >"$dir.log" 2>&1 || { cat "$dir.log" >&2; fail "building the $* project"; }
}
expect_output() {
  local want=$1
  shift
  local got
  got=$("$@") || fail "$* ended with status $?"
  [ "$got" = "$want" ] || fail "$* printed: $got"
}

# ---- CMake: C only (with panel_embed), C++ only, mixed ---------------------
consumer "$tmp/c" "$prefix" C
expect_output "C [embedded  ]" "$tmp/c/form"
# The header came from the installed strafo.
grep -q "$prefix/bin/strafo" "$tmp/c/build.ninja" || fail "panel_embed did not run the installed strafo"
pass
consumer "$tmp/cxx" "$prefix" CXX
expect_output "C++ works" "$tmp/cxx/app"
pass
consumer "$tmp/mixed" "$prefix" C CXX
expect_output "C [embedded  ]" "$tmp/mixed/form"
expect_output "C++ works" "$tmp/mixed/app"
pass

# ---- pkg-config and by hand ---------------------------------------------------
pc() { PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config "$@" panelkit; }
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror -o "$tmp/hello" "$src/hello.c" $(pc --cflags --libs)
expect_output "4 lines, field [hello     ]" "$tmp/hello"
pass
# A fully static program where the system has the static archives.
if [ -f "$(cc -print-file-name=libtinfo.a)" ]; then
  # shellcheck disable=SC2046
  cc -std=c99 -static -o "$tmp/hello-static" "$src/hello.c" $(pc --cflags --static --libs)
  readelf -d "$tmp/hello-static" 2>/dev/null | grep -q NEEDED && fail "the static program needs shared libraries"
  expect_output "4 lines, field [hello     ]" "$tmp/hello-static"
  pass
fi
# The flags the README gives for linking without pkg-config.
cc -o "$tmp/hello-by-hand" "$src/hello.c" -I"$prefix/include" -L"$prefix/lib" -lpanelkit -ltinfo -lstdc++ -lm
expect_output "4 lines, field [hello     ]" "$tmp/hello-by-hand"
pass

DESTDIR="$tmp/stage" cmake --install "$build" --prefix /opt/panelkit >/dev/null
[ -x "$tmp/stage/opt/panelkit/bin/vistrel" ] || fail "DESTDIR was not honoured"
pass

# ---- the Debian packages ------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
programs_deb=$(echo "$tmp"/pkg/panelkit_*.deb)
dev_deb=$(echo "$tmp"/pkg/libpanelkit-dev_*.deb)
[ -f "$programs_deb" ] && [ -f "$dev_deb" ] || fail "cpack made: $(ls "$tmp/pkg")"
version=$(dpkg-deb -f "$programs_deb" Version)
programs_depends=$(dpkg-deb -f "$programs_deb" Depends)
dev_depends=$(dpkg-deb -f "$dev_deb" Depends)
for deb in "$programs_deb" "$dev_deb"; do
  [ -z "$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')" ] || fail "$deb holds files not owned by root"
done
root=$tmp/root
dpkg-deb -x "$programs_deb" "$root"
dpkg-deb -x "$dev_deb" "$root"
# Every shared library a program needs belongs to a package it depends on.
for program in "$root"/usr/bin/*; do
  for path in $(ldd "$program" 2>/dev/null | sed -n 's/.* => \(\/[^ ]*\) .*/\1/p'); do
    # Merged /usr: the package may name the file under /lib or /usr/lib.
    owner=$({ dpkg -S "$path" || dpkg -S "${path#/usr}" || dpkg -S "/usr$path"; } 2>/dev/null | head -n 1 | cut -d: -f1) || true
    soname=$(basename "$path")
    [ -n "$owner" ] || fail "no package owns $path"
    [[ ", $programs_depends," == *", $owner "* || ", $programs_depends," == *", $owner,"* ]] ||
      fail "$(basename "$program") needs $soname of $owner; Depends: $programs_depends"
  done
done
# Terminfo is all the programs need of ncurses.
[[ $programs_depends == *libtinfo6* && $programs_depends != *libncursesw6* ]] || fail "panelkit Depends: $programs_depends"
[[ $dev_depends == *"panelkit (= $version)"* && $dev_depends == *libncurses-dev* ]] || fail "libpanelkit-dev Depends: $dev_depends"
for f in bin/vistrel bin/strafo bin/tarvex include/panel/pan.h lib/libpanelkit.a lib/pkgconfig/panelkit.pc \
         lib/cmake/panelkit/panelkitConfig.cmake lib/cmake/panelkit/PanelEmbed.cmake share/man/man1/tarvex.1 \
         share/man/man3/panelkit.3 share/man/man5/pan.5; do
  [ -e "$root/usr/$f" ] || fail "the packages lack /usr/$f"
done
expect_output "strafo $version" "$root/usr/bin/strafo" --version
pass

# The examples against the unpacked root: contact (C, its panel embedded by
# CMake), showpanel and picklist (C++, through pkg-config), each run in a
# terminal.
mkdir -p "$tmp/contact"
cp "$source_dir/examples/contact.c" "$source_dir/examples/contact.pan" "$tmp/contact/"
cat > "$tmp/contact/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.20)
project(contact C)
find_package(panelkit REQUIRED)
add_executable(contact contact.c)
target_link_libraries(contact PRIVATE panelkit::panel)
panel_embed(contact contact.pan)
CM
cmake -S "$tmp/contact" -B "$tmp/contact/build" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" >"$tmp/contact.log" 2>&1 &&
  cmake --build "$tmp/contact/build" >"$tmp/contact.log" 2>&1 || { cat "$tmp/contact.log" >&2; fail "building contact"; }
grep -q "$root/usr/bin/strafo" "$tmp/contact/build/build.ninja" || fail "contact's panel was not made by the unpacked strafo"
terminal=(python3 "$source_dir/tests/install/in_terminal.py")
expect_output "$(printf 'name: Ada\nmail: ada@example.org')" \
  "${terminal[@]}" "Contact" Enter -- "$tmp/contact/build/contact" Ada ada@example.org
pass
# shellcheck disable=SC2046
c++ -std=c++20 -Wall -Wextra -Werror -o "$tmp/showpanel" "$source_dir/examples/showpanel.cpp" \
  $(PKG_CONFIG_PATH="$root/usr/lib/pkgconfig" pkg-config --cflags --libs panelkit)
expect_output "" "${terminal[@]}" "Save the changes?" Escape -- "$tmp/showpanel" "$source_dir/examples/confirm"
pass
# The pick-list example, on pan.h alone, the same way.
# shellcheck disable=SC2046
c++ -std=c++20 -Wall -Wextra -Werror -o "$tmp/picklist" "$source_dir/examples/picklist.cpp" \
  $(PKG_CONFIG_PATH="$root/usr/lib/pkgconfig" pkg-config --cflags --libs panelkit)
expect_output "beta" "${terminal[@]}" "│ alpha" Down Enter -- "$tmp/picklist" alpha beta
pass

echo "$checks passed, 0 failed"
