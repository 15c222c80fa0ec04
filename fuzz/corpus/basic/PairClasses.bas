Namespace PairClasses
Class TShape
  Inherits TBase
  Private FName As Integer
  Left, Top As Integer
  Sub New()
    MyBase.Init()
    Me.FName = 0
    Left = Ord(Nothing = Owner)
  End Sub
  Sub Dispose()
  End Sub
  Overridable Function Area() As Double
    Result = Left * Top \ 2 Mod 3 << 1
    Result = {1, 3 To 5}
    Result = Ref Left
  End Function
  MustOverride Sub Draw()
  Overloads Sub Move(X As Integer)
    Left = X
  End Sub
  Overloads Sub Move(X As Integer, Y As Integer)
    Left = X + Y - 1 Or Y Xor X
  End Sub
  Property Name As Integer
    Get
      Return FName
    End Get
    Set
      FName = Value
    End Set
  End Property
End Class
Class TPlain
End Class
End Namespace
