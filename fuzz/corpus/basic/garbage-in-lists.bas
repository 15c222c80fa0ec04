Namespace E
Enum X
 ( ) , 5 "s"
End Enum
Const R As T = Structure ) ( End Structure
Class C
  Property P(( As Integer
  End Property
End Class
Sub A(ByVal ByRef , Out)
End Sub
End Namespace
