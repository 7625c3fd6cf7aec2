size 9 19 13 59
background 7
tag $ p0
tag % p1
$ÚÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ¿
 ³  Save the changes?                   ³
 ³                                      ³
 ³%  Ctrl+Enter or Ctrl+J: yes  Esc: no$³
 ÀÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÙ
