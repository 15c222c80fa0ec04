Namespace DeclConstants

Const Limit = 10
Private Const Greeting As String = "hello"
Public Const Hex = &HFF
ResourceString Caption = "Title"
Const Origin As TPoint = Structure X = 0 : Y = 1 End Structure
Const Corner As TPoint = Structure X = 2 : _
  Y = 3 End Structure
Const Primes As Integer(4) = (2, 3, 5, 7, 11)
Const Table As Integer(1, 1) = ((1, 2), (3, 4))
Const Mask As Set Of TColor = {Red, Blue}
Const Pointed As Ref Integer = Nothing
Const Callback As Delegate Function(X As Integer) As Integer = Nothing
Const Ratio = 1.5E3
Const Tagged = 1
{"Export = True", "Note"}

Sub Local()
  ResourceString Inner = "x"
  Const Hidden = 2
End Sub

End Namespace
