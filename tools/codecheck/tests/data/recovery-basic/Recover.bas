Namespace Recover

Public Function Make(A As Unknown2) As Unknown1
  Return Nothing
End Function

Public Sub G()
  Dim T As Integer
  T =
  T = 1
End Sub

End Namespace
