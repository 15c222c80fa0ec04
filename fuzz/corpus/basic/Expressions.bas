Namespace Expressions

Sub Forms()
  X = 1 + 2 * 3
  X = A & B + C
  X = A - B Or C Xor D
  X = A * B / C \ D Mod E And F << 1 >> 2
  X = A Is TFoo
  X = A As TFoo
  X = A In Flags
  X = A <> B
  X = A <= B
  X = A >= B
  X = Not A And B
  X = -A
  X = +A
  X = DeRef P
  X = (DeRef P).Field
  X = (P).Field
  X = (A + B) * C
  X = Nothing
  X = A = Nothing
  X = 1.5E3
  X = &H1F
  X = "say ""hi"""
  X = {}
  X = {1, 3 To 5}
  X = {Red}
  X = Ref Value
  X = Me.Name
  X = MyBase.Create(1)
  X = New TFoo
  X = New Helpers.TFoo(1, 2)
  X = CType(Y, Integer)
  X = CType(Y, TFoo).Name
  X = A.B(1, 2)(3).C
  X = A()
  Deref P.Link = Nothing
  Deref(P).Link = Nothing
  X.New()
  X.Dispose()
  X = [Me]
  X = A > 0 And B > 0
  X = A = B = C
  X = (A > 0) And (B > 0)
End Sub

End Namespace
