Namespace PairHandlers
Dim Ready As Boolean
Sub Guard(I As Integer)
  Try
    I = 1
  Catch E As EError
    I = 2
  Catch
    I = 3
  End Try
  Try
    I = 1
  Catch EOther
    I = 2
  End Try
  Do While I < 10
    I = I + 1
  Loop
End Sub
Initialization
  Ready = True
End Initialization
Finalization
  Ready = False
End Finalization
End Namespace
