#!/usr/bin/env bash
# Renders every man page with warnings on; any warning fails, and so does
# prose in a font-alternating macro, whose words would render joined.
set -uo pipefail
docs=${1:?docs directory}
passed=0
failed=0
for page in "$docs"/*.[135]; do
  warnings=$(groff -ww -mandoc -t -Tutf8 "$page" 2>&1 >/dev/null;
             python3 "$(dirname "$0")/run_together.py" "$page")
  if [ -n "$warnings" ] || ! grep -q '^\.TH ' "$page"; then
    echo "FAIL $(basename "$page"):"
    echo "$warnings"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$passed" -ge 5 ] && [ "$failed" -eq 0 ]
