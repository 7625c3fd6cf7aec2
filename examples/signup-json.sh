#!/bin/sh
# The same form read back as one JSON object and taken apart with jq.
json=$(vistrel --json --set city=Paris signup)
if [ $? -eq 1 ]; then exit 1; fi

if [ "$(printf '%s' "$json" | jq -r .key)" = F10 ]; then
  printf '%s' "$json" | jq -r '.values | "Signed up: \(.NAME) <\(.MAIL)>, \(.CITY)"'
else
  echo "Cancelled."
fi
