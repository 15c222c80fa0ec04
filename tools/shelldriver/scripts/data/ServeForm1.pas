Unit Form1;

Interface

Uses
  SystemDOM;

Type
Form1 = Class(Form)
  Private
    { Private declarations }
  Public
    { Public declarations }
End;

Implementation

Var
  Mark: TJSElement;

Initialization
  // One mark in the page per run of the form's browser code.
  Mark := document.createElement('div');
  Mark.id := 'Form1Ran';
  Mark.textContent := 'ran';
  document.getElementById('__Root').appendChild(Mark);
End.
