#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing (Debian).
# Quiet and quick when everything is there already.
set -euo pipefail

need=()
have() { command -v "$1" >/dev/null 2>&1; }

have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have pkg-config || need+=(pkg-config)
have g++ || need+=(g++)
have clang++ || need+=(clang)
[ -n "$(find /usr/lib/llvm-*/lib/clang -name 'libclang_rt.fuzzer*.a' 2>/dev/null | head -n 1)" ] || need+=(libclang-rt-dev)
have tmux || need+=(tmux)
have python3 || need+=(python3)
# The README's JSON example runs in the end-to-end tests.
have jq || need+=(jq)
have groff || need+=(groff-base)
# make package: CPack's Debian generator computes Depends with dpkg-shlibdeps.
have dpkg-shlibdeps || need+=(dpkg-dev)
# The HTML render test opens its output in headless Chromium.
have chromium || need+=(chromium)
# The end-to-end test of a save killed half-way holds up fsync with it.
have strace || need+=(strace)
pkg-config --exists ncursesw 2>/dev/null || need+=(libncurses-dev)
[ -f /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake ] || [ -f /usr/lib/cmake/GTest/GTestConfig.cmake ] ||
  ls /usr/lib/*/cmake/GTest/GTestConfig.cmake >/dev/null 2>&1 || need+=(libgtest-dev libgmock-dev)
ls /usr/lib/*/cmake/benchmark/benchmarkConfig.cmake >/dev/null 2>&1 || need+=(libbenchmark-dev)
# The end-to-end tests run under these terminal types.
for t in tmux-256color screen-256color xterm-256color; do
  infocmp "$t" >/dev/null 2>&1 || { need+=(ncurses-term); break; }
done

[ ${#need[@]} -eq 0 ] && exit 0
echo "installing: ${need[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
