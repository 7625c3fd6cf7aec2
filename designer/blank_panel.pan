tag $
$
