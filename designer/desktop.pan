size 0 0 24 79
background 3
tag ~ P0
tag ! PR0
~бббебббб1ббббебббб2ббббебббб3ббббебббб4ббббебббб5ббббебббб6ббббебббб7ббббебббб







                            !                 ~
                            !                 ~
                            !   Tarvex        ~
                            !                 ~
                            !                 ~









    [Esc]-Quit    [F1]-Help       [F2]-Move Panel       [F3]-Save
    [F4]-Background color         [F5]-Execute          [F6]-Add Field
    [F7]-Modify Field Attributes  [F8]-Delete Field     [F9]-Size Panel
