size 9 11 24 68
tag $ p
tag ~ u prot under high dark blink color rev name masked check
tag * pr0
tag & pr1
tag ^ pr2
tag % pr3
tag # pr4
tag @ pr5
tag ! pr6
tag + pr7
tag = ph4 msg
check prot chars YyNn
check under chars YyNn
check high chars YyNn
check dark chars YyNn
check blink chars YyNn
check rev chars YyNn
check masked chars YyNn
check color chars 0-7
$ษออออออออออออออออออออออออออออออออออออออออออออออออออออออป
 บ                                                      บ
 บ    Protected     :~ $(Y/N)    Underline :~ $(Y/N)    บ
 บ    High Intensity:~ $(Y/N)    Dark      :~ $(Y/N)    บ
 บ    Blink         :~ $(Y/N)    Color Code:~ $(0..7)   บ
 บ    Reverse       :~ $(Y/N)    Field Name:~        $  บ
 บ    Masked        :~ $(Y/N)                           บ
 บ                                                      บ
 บ   Checks, one rule a line:                           บ
 บ~                                                    $บ
 บ~                                                    $บ
 บ~                                                    $บ
 บ                                                      บ
 บ   0:*  $1:&  $2:^  $3:%  $4:#  $5:@  $6:!  $7:+  $   บ
 บ=                                                    $บ
 ศออออออออออออออออออออออออออออออออออออออออออออออออออออออผ
