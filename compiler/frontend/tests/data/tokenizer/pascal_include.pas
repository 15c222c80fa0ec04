unit Inc;
a {$I inc/part.inc} b;
{$INCLUDE 'inc/second.inc'} c
{$I missing.inc} d
{$I ../outside.inc} e
{$I /etc/passwd} f
{$I inc/self.inc} g
