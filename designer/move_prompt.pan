size 21 3 24 75
tag $
$ษอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
 บ MOVE: Position cursor to new upper left corner of panel, then press บ
 บ <enter>.  You will be asked for a save filename.  <ESC> to cancel.  บ
 ศอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ
