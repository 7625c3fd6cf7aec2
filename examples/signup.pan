size 7 15 15 64
background 1
tag $ p
tag # r7 name mail city
$ษออออออออออออออออออออออออออออออออออออออออออออออป
 บ   Sign up                                    บ
 บ                                              บ
 บ   Name: #                        $           บ
 บ   Mail: #                        $           บ
 บ   City: #                        $           บ
 บ                                              บ
 บ   F10 saves, Esc cancels.                    บ
 ศออออออออออออออออออออออออออออออออออออออออออออออผ
