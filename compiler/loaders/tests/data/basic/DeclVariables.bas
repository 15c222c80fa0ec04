Imports Helpers
Namespace DeclVariables

Dim Count As Integer = 0
Dim A, B As Integer = 5
Private Dim Hidden As Boolean
Public Thread Dim Worker As TObject
Published Dim Shown As Integer
Protected Dim Kept As Integer
Dim Days As Integer(6)
Dim Grid As Double(1 To 3, 1 To 4)
Dim Indexed As String(TColor)
Dim Names As List Of String
Dim Flags As Set Of 0 To 7
Dim Small As 1 To 10
Dim P As Ref Integer
Dim Handler As Delegate Sub(Sender As TObject)
Dim Point As Structure
  X As Integer
  Y As Integer
End Structure
Dim F As File Of Integer
Dim Qualified As Helpers.TThing
Dim First, First As Integer
Dim Marked, Other As Integer
{"Transient"}

End Namespace
