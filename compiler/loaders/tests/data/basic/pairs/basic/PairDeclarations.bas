Imports Helpers
Namespace PairDeclarations
Const Limit = 10
Const Ratio As Double = 1.5
Const Primes As Integer(4) = (2, 3, 5, 7, 11)
Structure TPoint
  X, Y As Integer
End Structure
Enum TColor
  Red
  Green
  Blue
End Enum
Type TNames List Of Integer
Type TDigits Set Of 0 To 9
Type TColors Set Of TColor
Type TGrid Integer(1 To 3, TColor)
Type TSmall 1 To 10
Type PInt Ref Integer
Type TAlias Integer
Type TCount Type Integer
Type TNodeClass Class Of TNode
Dim Count As Integer = 0
Dim A, B As Integer
Dim Days As Integer(6)
Dim Remote As Helpers.TThing
End Namespace
