size 8 15 15 64
background 6
tag $ p0
tag # r7 name mail
$ษออออออออออออออออออออออออออออออออออออออออออออออป
 บ   Contact                                    บ
 บ                                              บ
 บ   Name: #                        $           บ
 บ   Mail: #                        $           บ
 บ                                              บ
 บ   Enter accepts, Esc cancels.                บ
 ศออออออออออออออออออออออออออออออออออออออออออออออผ
