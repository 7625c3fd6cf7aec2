#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, each on a work
# corpus seeded from fuzz/corpus/<target>; fails when a target finds a fault.
# Usage: tools/fuzz.sh BUILD_DIR SECONDS
set -uo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
status=0
for exe in "$build"/fuzz/fuzz_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue  # not the embedded-panel directories
  name=$(basename "$exe")
  name=${name#fuzz_}
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  mkdir -p "$work" "$artifacts"
  cp -n "$src/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  log="$build/fuzz-$name.log"
  "$exe" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 >"$log" 2>&1
  rc=$?
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  echo "fuzz $name: ${runs:-?} executions, corpus $(ls "$work" | wc -l) inputs, exit $rc"
  if [ $rc -ne 0 ]; then
    status=1
    grep -E 'ERROR|SUMMARY' "$log" | head -n 5
    echo "  reproducer in $artifacts; log in $log"
  fi
done
exit $status
