#!/usr/bin/env bash
# Runs the independent harness kept beside the repository (../shared/peerbench,
# or the folder PEERBENCH names) on a build's vistrel: vistrel, dialog --form,
# two programs on ncurses' form library and the floor, one interleaved run in
# tmux 80 x 25. The harness is copied into a scratch folder first (it builds
# its form-library programs where it stands) and the copy removed after.
# Usage: bench/peerbench.sh VISTREL [RUNS]
set -euo pipefail
vistrel=$(cd "$(dirname "${1:?vistrel}")" && pwd)/$(basename "$1")
runs=${2:-6}
src=$(cd "$(dirname "$0")/.." && pwd)
harness=${PEERBENCH:-}
if [ -z "$harness" ]; then
  # ../shared beside a clone, two levels up beside a worktree.
  for d in "$src/../shared/peerbench" "$src/../../shared/peerbench"; do
    if [ -f "$d/vistrel.sh" ]; then harness=$d; break; fi
  done
fi
if [ -z "$harness" ] || [ ! -f "$harness/vistrel.sh" ]; then
  echo "peerbench: no harness found (../shared/peerbench; PEERBENCH=DIR names another): skipped"
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/panel-peerbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$harness"/. "$work"/
chmod -R u+w "$work"
echo "peerbench ($runs full runs and 20 paint runs of each, interleaved); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
bash "$work/vistrel.sh" "$vistrel" "$runs"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
