Namespace WebMethod1

    Public Class WebMethod1
        Inherits WebMethod

        Public Overrides Sub Execute 
            Missing = 1
        End Sub

    End Class

End Namespace
