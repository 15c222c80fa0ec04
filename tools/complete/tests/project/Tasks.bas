Namespace Tasks

Sub Start()
  Dim Steps As Integer
  Steps = Twice(Steps)
  Report(Steps)
End Sub

Sub Report(Value As Integer)
End Sub

Function Twice(Value As Integer) As Integer
  Return Value * 2
End Function

End Namespace
