size 6 12 11 52
background 1
tag $ p
tag # r7 name
tag % ph6
$┌──────────────────────────────────────┐
 │%Grüße aus Zürich ♦ ½ ∞ ░▒▓█         $│
 │                                      │
 │ Name: #                      $       │
 │	tab	after							│
 └──────────────────────────────────────┘
