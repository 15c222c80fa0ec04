Imports Helpers
Namespace Routines

Public Function Twice(X As Integer) As Integer
  Return X * 2
End Function

Private Sub Show(ByRef S As String, Const N As Integer, Out R As Integer)
  Dim Local As Integer
  Sub Nested()
    Local = 1
  End Sub
  Local = N
End Sub

Sub Untyped(A, ByVal B As Integer, C, D As Integer = 3)
End Sub

Sub Arrays(Values As Integer(), Items As List Of String)
End Sub

Function Mismatch() As Integer
  Return 1
End Sub

Stdcall Sub Pause()
End Sub

Cdecl Overloads Sub Both(A As Integer)
End Sub

Overloads Sub Both(A As Double)
End Sub

External Sub Beep(Tone As Integer)
External "libc" Function Abs(Value As Integer) As Integer
Forward Sub Later()
Message WM_PAINT Sub Paint()
End Sub
Dispid 5 Sub Dispatched()
End Sub
Inline Assembler Far Pascal Register Safecall Dynamic Reintroduce OpenParameter Sub Many()
End Sub
Export Sub Exported()
End Sub

Sub Attributed()
{"WebAction=True", "Mode = Fast"}
End Sub

JavaScript Sub Browser(X As Integer)
/*!
  alert(X);
!*/

Sub After()
End Sub

Sub TShape.Draw()
End Sub

Protected Sub Guarded()
End Sub

Sub New()
End Sub

End Namespace
