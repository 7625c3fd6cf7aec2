size 21 3 24 76
tag $
$ษออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
 บ SIZE: Position cursor to new lower right corner of panel, then press บ
 บ <enter>.  You will be asked for a save filename.  <ESC> to cancel.   บ
 ศออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ
