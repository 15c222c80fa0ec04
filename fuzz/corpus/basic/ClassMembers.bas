Namespace ClassMembers

Class TShape
  Inherits TBase, IDrawable
  Private FName As String
  Public Dim Left, Top As Integer
  {"Stored=False"}
  Protected Points As Integer()
  Items As List Of Integer
  Marks As Set Of TMark
  Owner As Ref TShape

  Sub New()
    FName = ""
  End Sub
  Sub New Named(Name As String)
    FName = Name
  End Sub
  Sub Dispose()
  End Sub
  Overridable Function Area() As Double
    Return 0
  End Function
  MustOverride Sub Draw()
  Shared Function Count() As Integer
    Return 1
  End Function
  Overloads Sub Move(X As Integer)
  End Sub
  Overloads Sub Move(X As Integer, Y As Integer)
  End Sub
  Sub Twice()
  End Sub
  Sub Twice()
  End Sub
End Class

Class TBase
End Class

Class TObject
  Sub Dispose()
  End Sub
End Class

External Class TOutside
  Function Size() As Integer
  Sub Resize(Width As Integer)
  Property Length As Integer
  End Property
End Class

Private Class THidden
  Dim Value As Integer
End Class

End Namespace
