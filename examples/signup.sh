#!/bin/sh
# A form in a shell script: signup.pan filled from shell variables, its values
# read back with eval. With -a F10 the status is 0 when F10 saved the form, 1
# when another key closed it, 255 when it could not be shown (vistrel has said
# why); --prefix keeps the names off the shell's own (MAIL is often set).
name=${1-}
mail=${2-}
city=${3-Paris}

values=$(vistrel -a F10 -e --prefix F_ --print --set name="$name" --set mail="$mail" --set city="$city" signup)
case $? in
  0) eval "$values"; printf 'Signed up: %s <%s>, %s\n' "$F_NAME" "$F_MAIL" "$F_CITY" ;;
  1) echo "Cancelled." ;;
  *) exit 1 ;;
esac
