' Basic routines: a function written without its result type.
Namespace BasicRoutines

Public Function Untyped() '!Function with no result type is deprecated; use Procedure instead
End Function

Public Function Typed() As Integer
  Return 1
End Function

Public Function Unset() As Integer '!Result of function "Unset" might not be initialized
End Function

End Namespace
