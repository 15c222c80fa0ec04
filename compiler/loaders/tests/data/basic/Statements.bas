Namespace Statements

Function Compute(X As Integer) As Integer
  Dim Total As Integer
  Total = 0
  Total = X + 1 : Total = Total * 2
  Print("a = b")
  Print(Total = 1)
  (Items).Count = 3
  Items(1).Value = Total
  Throw
  Throw EError
  Throw New EError("bad")
  If Total > 1 Then Total = 1
  If Total > 1 Then Total = 1 Else Total = 2
  If Total > 1 Then Return Total Else Throw
  If Total > 1 Then
    Total = 1
  ElseIf Total > 0 Then
    Total = 2
  ElseIf Total < 0 Then
    Total = 3
  Else
    Total = 4
  End If
  Select Case Total
    Case 1
      Total = 10
    Case 2, 3 To 5
      Total = 20
    Case Else
      Total = 30
  End Select
  While Total > 0
    Total = Total - 1
    Continue
  End While
  Do While Total < 10
    Total = Total + 1
  Loop
  Do Until Total = 0
    Total = Total - 1
  Loop
  Do
    Total = Total + 1
    Break
  Loop Until Total > 5
  Do
    Total = Total - 1
  Loop While Total > 0
  For I = 1 To 10
    Total = Total + I
  Next I
  For I = 10 To 1 Step -1
    Total = Total - I
  Next
  For I = 1 To 10 Step 1
    For J = 1 To 2
    Next J
  Next
  With Total, Items
    .Value = 1
  End With
  Try
    Total = 1
  Finally
    Total = 2
  End Try
  Try
    Total = 1
  Catch E As EError
    Total = 2
  Catch
    Total = 3
  End Try
  Try
    Total = 1
  Catch EOther
    Total = 2
  End Try
  Return Total
End Function

Sub Plain()
  Return
End Sub

End Namespace
