#!/bin/sh
# The same form read back as one JSON object and taken apart with jq.
json=$(vistrel -a F10 -e --json --set city=Paris signup)
case $? in
  0) printf '%s' "$json" | jq -r '.values | "Signed up: \(.NAME) <\(.MAIL)>, \(.CITY)"' ;;
  1) echo "Cancelled." ;;
  *) exit 1 ;;
esac
