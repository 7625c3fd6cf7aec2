size 5 20 9 59
background 1
tag $ p
tag # r name
$
 Your name:#                    $
