size 3 10 20 69
background 1
tag $ p
tag ^ ph6
tag # r name
tag % r city
tag & p3
$ษอออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
 บ^              Welcome to the panel toolkit             $บ
 วฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤถ
 บ                                                         บ
 บ   Name ....#                        $                   บ
 บ   City ....%                        $                   บ
 บ                                                         บ
 บ   Tab and Shift+Tab move between the fields; Enter goes บ
 บ   to the next row's field; Insert toggles insert mode.  บ
 บ                                                         บ
 บ   Box drawing:  ฺฤยฤฟ  ษอหอป  ฐฑฒÛ                      บ
 บ                 ภฤมฤู  ศอสอผ  ฿ÜÝÞ                      บ
 บ                                                         บ
 บ&       Esc, F1-F12, PgUp or PgDn ends the panel.       $บ
 บ                                                         บ
 ศอออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ
