Namespace Cut
Sub Run()
  If x Then
    Select Case y
      Case 1
        Do
          For i = 1 To 2
            Try
              With a
