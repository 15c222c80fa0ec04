Imports SystemForm
Imports SystemControlsSTD
Namespace Form1
    Public Class TForm1
        Inherits TWebForm
        Published Button1 As TWebButton
    End Class : {"Caption=done" ,"Width=100"}
End Namespace
