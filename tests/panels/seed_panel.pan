size 3 5 12 60
background 1
tag $ p
tag # r4 name city
tag % pb
$Name:#            $ City:#          $

%Hint text$
