Namespace Undeclared

Class TGreeter
  Private FGreeting As String

  Function Greet(Name As String) As String
    FGreeting = "Hello " + Name
    Return FGreting ' error: misspelt field
  End Function
End Class

End Namespace
