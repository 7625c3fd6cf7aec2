size 5 10 7 33
tag $
$
