size 6 16 17 63
background 1
tag $ HP
tag # R name company street city postcode country phone mail
$ษออออออออออออออออออออออออออออออออออออออออออออป 
 บ  Customer                                  บ 
 บ                                            บ 
 บ  Name:     #                    $          บ 
 บ  Company:  #                    $          บ 
 บ  Street:   #                    $          บ 
 บ  City:     #                    $          บ 
 บ  Postcode: #                    $          บ 
 บ  Country:  #                    $          บ 
 บ  Phone:    #                    $          บ 
 บ  Mail:     #                    $          บ 
 ศออออออออออออออออออออออออออออออออออออออออออออผ 
