#!/bin/sh
# A form in a shell script: signup.pan filled from shell variables, its values
# read back with eval, and a branch on the key that closed it.
name=${1-}
mail=${2-}
city=${3-Paris}

values=$(vistrel --print --set name="$name" --set mail="$mail" --set city="$city" signup)
if [ $? -eq 1 ]; then exit 1; fi # vistrel has said why on standard error
eval "$values"

case $PAN_KEY in
  F10) printf 'Signed up: %s <%s>, %s\n' "$NAME" "$MAIL" "$CITY" ;;
  Esc) echo "Cancelled." ;;
  *) echo "Nothing done ($PAN_KEY)." ;;
esac
