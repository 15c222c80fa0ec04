' A source that ends inside open statements.
Namespace ErrorsEnd

Sub Open()
  If X Then
    While Y
      Do
