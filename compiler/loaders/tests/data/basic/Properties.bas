Namespace Properties

Class TList
  Private FCount As Integer
  Private FName As String

  Property Count As Integer
    Get
      Return FCount
    End Get
    Set
      FCount = Value
    End Set
  End Property

  Property Name As String
    Get
      Dim Copy As String
      Copy = FName
      Return Copy
    End Get
    Set
      Me.FName = Value
    End Set
  End Property

  Property Notified As Integer
    Get
      Return FCount
    End Set
    Set
      SetCount(Value)
    End Get
  End Property

  Default Property Items(Index As Integer, ByVal Key As String) As Integer
    Get
      Return FCount
    End Get
    Set
      FCount = Index
    End Set
  End Property

  ReadOnly Property Size As Integer
    Get
      Return FCount
    End Get
  End Property

  Protected ReadOnly Property Fixed As Integer
    Get
      Return FCount
    End Get
    Set
      FCount = Value
    End Set
  End Property

  WriteOnly Property Sink As Integer
    Get
      Return FCount
    End Get
  End Property

  Property Twice As Integer
    Get
      Return FCount
    End Get
    Get
      Return FCount
    End Get
  End Property

  Sub SetCount(Value As Integer)
    FCount = Value
  End Sub
End Class

End Namespace
