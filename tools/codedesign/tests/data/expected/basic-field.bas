Imports SystemForm
Imports SystemControlsSTD
Namespace Form1
    Public Class TForm1
        Inherits TWebForm
        Published Button1 As TWebButton
        Published Edit1   As TWebEdit
    End Class
End Namespace
