Imports SystemForm
Imports SystemControlsSTD
Namespace Form1
    Public Class TForm1
        Inherits TWebForm
        Published Button1  As TWebButton
        Published [Edit 2] As TWebEdit
    End Class
End Namespace
