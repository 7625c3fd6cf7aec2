tag $ p
$
