' Syntax errors are located, and the next routine is still built.
Namespace Errors

Sub Broken()
  X = (1 +
  Y = 2
  Dim Late As Integer
  If X Then If Y Then Z = 1
  For I = 1 To 3 Step 2
  Next K
  Next
  Return 5
  Break
  Continue
  Catch
  Select Case X
    Case 1
      Y = 1
  End Select
End Sub

Sub StillBuilt()
  Y = 3
End Sub

Function NoEnd() As Integer
  Try
    Y = 1
  Finally
    Y = 2
  Catch
    Y = 3
  End Try
  Return 1
End Function

Sub AfterAll()
End Sub

WebMethod Sub NotARoutine()
End Sub

End Namespace
