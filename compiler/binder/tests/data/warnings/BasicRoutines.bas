' Basic routines: a function written without its result type; loops
' tested before and after each pass.
Namespace BasicRoutines

Public Function Untyped() '!Function with no result type is deprecated; use Procedure instead
End Function

Public Function Typed() As Integer
  Return 1
End Function

Public Function Unset() As Integer '!Result of function "Unset" might not be initialized
End Function

Public Function PreTested(C As Boolean) As Integer
  Dim X As Integer
  Do Until C
    X = 1
    C = True
  Loop
  Return X '!Variable "X" might not be initialized
End Function

Public Function PostTested(C As Boolean) As Integer
  Dim X As Integer
  Do
    X = 1
  Loop Until C
  Return X
End Function

Public Function PostTestedWhile(C As Boolean) As Integer
  Dim X As Integer
  Do
    X = 1
  Loop While C
  Return X
End Function

End Namespace
