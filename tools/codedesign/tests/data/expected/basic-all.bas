Imports SystemForm
Imports SystemControlsSTD
Namespace Form1
    Public Class TForm1
        Inherits TWebForm
        Published OkButton As TWebButton
        Published Edit1    As TWebEdit

        Published Message Sub OkButtonClick(Sender As TObject)

        End Sub

    End Class : {"Caption=it's"}
End Namespace
