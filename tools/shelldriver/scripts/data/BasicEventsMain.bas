Namespace Main

    Public Class Main
        Inherits Form

        Published Message Sub MainShown(Sender As TObject)
        End Sub

        Published Message Function MainAsked(Sender As TObject) As Boolean
        End Function

        Published Message Sub MainMoved(Sender As TObject, X As Integer)
        End Sub

        Published Message Sub MainIdle
        End Sub

    End Class

End Namespace
