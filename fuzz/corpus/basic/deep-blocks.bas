Namespace Nest
Sub Run()
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  If x Then
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
  End If
End Sub
End Namespace
