size 8 15 14 64
background 1
tag $ p
tag # r name city
tag % pb3
$ษออออออออออออออออออออออออออออออออออออออออออออออป
 บ   Name:#                    $                บ
 บ   City:#                    $                บ
 บ                                              บ
 บ%     Press Esc when done.            $       บ
 ศออออออออออออออออออออออออออออออออออออออออออออออผ
