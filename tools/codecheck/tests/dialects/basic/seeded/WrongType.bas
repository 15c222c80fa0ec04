Namespace WrongType

Class TCounter
  Private FCount As Long
  Private FLabel As String

  Sub Add(Stepping As Integer)
    FCount = FCount + Stepping
    FLabel = "counted"
    FCount = FLabel ' error: a string is not a number
  End Sub
End Class

End Namespace
