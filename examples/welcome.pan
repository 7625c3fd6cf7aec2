size 3 10 20 69
background 1
tag $ p
tag ^ ph6
tag # r name
tag % r city
tag & p3
$ษออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
 บ^          Welcome to the panel toolkit               $    บ
 วฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤถ
 บ                                                          บ
 บ   Name ....#                         $                   บ
 บ   City ....%                         $                   บ
 บ                                                          บ
 บ   Tab and Shift+Tab move between the fields; Enter goes  บ
 บ   to the next row's field, Insert toggles insert mode.   บ
 บ                                                          บ
 บ   Box drawing: ฺฤยฤฟ ษอหอป ฐฑฒÛ                          บ
 บ                ภฤมฤู ศอสอผ                              บ
 บ                                                          บ
 บ&                Esc, F1-F12, PgUp, PgDn end it.        $ บ
 บ                                                          บ
 ศออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ
