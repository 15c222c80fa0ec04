' An empty initialization stays while the finalization holds statements;
' an escaped keyword is a name.
Namespace ModuleSections

Dim [End] As Integer

Initialization
End Initialization

Finalization
  [End] = 0
End Finalization

end NAMESPACE
