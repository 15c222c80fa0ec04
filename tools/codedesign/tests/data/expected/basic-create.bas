Imports SystemForm
Imports SystemControlsSTD
Namespace Form1
    Public Class TForm1
        Inherits TWebForm
        Published Button1 As TWebButton

        Published Message Sub Button1Click(Sender As TObject)

        End Sub

    End Class
End Namespace
