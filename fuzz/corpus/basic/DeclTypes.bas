Imports Helpers
Namespace DeclTypes

Structure TPoint
  X As Integer
  Dim Y, Z As Integer
End Structure
Private Packed Structure TPair
  Left As Integer
End Structure
Structure TEmpty
End Structure
Enum TColor
  Red
  Green : Blue
End Enum
Private Enum THidden
  Secret
End Enum
Forward Class TNode
Delegate Sub TNotify(Sender As TObject)
Private Delegate Function TCompare(A As Integer, B As Integer) As Integer Of Object
Type TNames List Of String
Type TDigits Set Of 0 To 9
Type TShades Set Of Enum :
  Light
  Dark
End Enum
Type TColors Set Of TColor
Type TMatrix Integer(2, 2)
Type TGrid Integer(1 To 3)(1 To 4)
Type TIndexed Integer(TColor, Boolean)
Type TOpen Integer()
Type TConsts Const()
Type TSmall 1 To 10
Type TNative Primitive
Type TNodeClass Class Of TNode
Type PInt Ref Integer
Type TRemote Ref Helpers.TThing
Type TIntFile File Of Integer
Type TAlias Integer
Type TCount Type Integer
Type TQualified Helpers.TThing
Type TBad 5
Type TOnly Set Of Low High To 9
Class TNode
End Class
{"Persistent"}

End Namespace
