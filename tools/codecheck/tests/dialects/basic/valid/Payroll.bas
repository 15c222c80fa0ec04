Imports SystemClasses

Namespace Payroll

Class TEmployee
  Private FName As String
  Private FHours As Short
  Private FRate As Decimal
  Private FStarted As Date
  Private FBonus As Long
  Private FBadge As Object

  Sub New(Name As String)
    FName = Name
    FHours = 0
    FRate = 12.5
    FBonus = 0
    FStarted = Now()
    FBadge = Nothing
  End Sub

  Overridable Function Pay() As Double
    Return FHours * FRate
  End Function

  Sub Work(Hours As Integer)
    If Hours <= 0 Then
      Throw New EConvertError("Hours must be positive")
    End If
    FHours = FHours + Hours
  End Sub

  Function Title() As String
    Return UpperCase(FName) + " " + IntToStr(FHours)
  End Function
End Class

Class TManager
  Inherits TEmployee

  Overrides Function Pay() As Double
    Return 2 * MyBase.Pay()
  End Function
End Class

Function Total(Staff As TStringList) As Integer
  Dim I As Integer
  Dim Sum As Integer
  Sum = 0
  For I = 0 To Staff.Count - 1
    Sum = Sum + Length(Staff(I))
  Next
  Return Sum
End Function

End Namespace
