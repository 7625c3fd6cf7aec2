#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, all at once,
# each on a work corpus seeded from fuzz/corpus/<target>; prints each one's
# executions and executions per second, and fails when a target finds a
# fault.
# Usage: tools/fuzz.sh BUILD_DIR SECONDS
set -uo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
names=()
pids=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue  # not the embedded-panel directories
  name=$(basename "$exe")
  name=${name#fuzz_}
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  mkdir -p "$work" "$artifacts"
  cp -n "$src/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  "$exe" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 >"$build/fuzz-$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done
status=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  wait "${pids[$i]}"
  rc=$?
  log="$build/fuzz-$name.log"
  figure() { grep -m1 -o "stat::$1: *[0-9]*" "$log" | grep -o '[0-9]*$'; }
  echo "fuzz $name: $(figure number_of_executed_units || echo ?) executions," \
    "$(figure average_exec_per_sec || echo ?) per second," \
    "corpus $(ls "$build/corpus/$name" | wc -l) inputs, exit $rc"
  if [ $rc -ne 0 ]; then
    status=1
    grep -E 'ERROR|SUMMARY' "$log" | head -n 5
    echo "  reproducer in $build/artifacts/$name/; log in $log"
  fi
done
exit $status
