size 1 5 17 73
background 0
tag ~ P7
TAG ! P7 SF1 SF2 SF3 SF4 SF5 SF6 SF11 SF7 SF8 SF9 SF10
~ษอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
 บ     Tarvex                                                      บ
 บ           Help Window                        SF1  SF2           บ
 บ                                              ! ~  ! ~           บ
 บ  [Esc] - Quit                                                   บ
 บ  [F1]  - Help                             SF3   SF4   SF5       บ
 บ  [F2]  - Move panel                       ! ~   ! ~   ! ~       บ
 บ  [F3]  - Save panel                                             บ
 บ  [F4]  - Background color                 SF6   SF11  SF7       บ
 บ  [F5]  - Execute panel                    ! ~   ! ~   ! ~       บ
 บ  [F6]  - Add new field                                          บ
 บ  [F7]  - Modify field attributes          SF8   SF9   SF10      บ
 บ  [F8]  - Delete field                     ! ~   ! ~   ! ~       บ
 บ  [F9]  - Size panel                                             บ
 บ                             [F10] - Change Drawing Characters   บ
 บ                             [SFx] - Shift + Function key        บ
 ศอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ
