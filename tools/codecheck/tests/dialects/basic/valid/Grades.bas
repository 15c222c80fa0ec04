Namespace Grades

Class TScores
  Private FCount As Integer
  Private FTotal As Long
  Private FNames As String

  Sub New()
    FCount = 0
    FTotal = 0
    FNames = ""
  End Sub

  Sub Add(Name As String, Score As Integer)
    If (Score < 0) Or (Score > 100) Then
      Throw New EConvertError("A score lies between 0 and 100")
    End If
    FCount = FCount + 1
    FTotal = FTotal + Score
    FNames = FNames + Trim(Name) + ";"
  End Sub

  Function Average() As Double
    If FCount = 0 Then
      Return 0
    End If
    Return FTotal / FCount
  End Function

  Function Letter(Score As Integer) As String
    Dim Mark As String
    Select Case Score
      Case 90 To 100
        Mark = "A"
      Case 75 To 89
        Mark = "B"
      Case Else
        Mark = "C"
    End Select
    Return Mark
  End Function

  Function Safe(Text As String) As Integer
    Dim Value As Integer
    Try
      Value = StrToInt(Text)
    Catch E As EConvertError
      Value = -1
    End Try
    Return Value
  End Function

  Function Stars(Count As Integer) As String
    Dim I As Integer
    Dim Line As String
    Line = ""
    For I = 1 To Count
      Line = Line + "*"
    Next
    While Length(Line) > 10
      Line = Copy(Line, 2, Length(Line) - 1)
    End While
    Return Format("%s (%d)", {Line, Count})
  End Function
End Class

End Namespace
