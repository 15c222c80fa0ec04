Imports System
' a comment
Dim [my name] As String = "say ""hi"""
REM a rem comment
/* block
   comment */ x = $HFF
/** documentation
    spans lines */
/*! var s = 'a'; // script
    return s; */
c = #FF00FF
s = "unterminated
