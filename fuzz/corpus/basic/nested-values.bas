Namespace C
Const A As T = ((((((((((((((1))))))))))))))
Const B As T = Structure X = Structure Y = 1 End Structure End Structure
Dim P As Structure
  Q As Structure
    R As Integer
  End Structure
End Structure
End Namespace
