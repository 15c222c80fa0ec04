Namespace PairStatements
Function Compute(X As Integer, ByRef S As Integer, Const N As Integer = 3) As Integer
  Dim Total As Integer
  Total = 0
  Total = X + 1 * 2
  Print(Total = 1)
  If Total > 1 Then
    Total = 1
  Else
    Total = 2
  End If
  If (Total > 0) And Not Done Then
    S = Total
  End If
  Select Case Total
    Case 1
      Total = 10
    Case 2, 3 To 5
      Total = 20
    Case Else
      Total = 30
  End Select
  Result = Total
End Function
Sub Loops(Items As TList)
  Dim I As Integer
  While I > 0
    I = I - 1
    Continue
  End While
  Do
    I = I + 1
    Break
  Loop Until I > 5
  For I = 1 To 10
    Items.Add(I)
  Next
  For I = 10 To 1 Step -1
    Items.Delete(I)
  Next I
  With Items
    Clear
  End With
  Try
    I = 1
  Finally
    I = 2
  End Try
  Throw New EError("bad")
  Throw
End Sub
End Namespace
