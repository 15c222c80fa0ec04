Unit Form1;

Interface

Uses
  SystemDOM;

Type
Form1 = Class(Form)
  Published
    Procedure Button1Click(Sender: TObject);
  Private
    { Private declarations }
  Public
    { Public declarations }
End;

Implementation

Var
  Mark: TJSElement;

// One mark in the page per click on the button; the label says so.
Procedure Form1.Button1Click(Sender: TObject);
Var
  Clicked: TJSElement;
Begin
  TextLabel1.Caption := 'Clicked';
  Clicked := document.createElement('div');
  Clicked.id := 'Form1Clicked';
  Clicked.textContent := 'clicked';
  document.body.appendChild(Clicked);
End;

Initialization
  // One mark in the page per run of the form's browser code (outside the
  // root, which the form's HTML takes).
  Mark := document.createElement('div');
  Mark.id := 'Form1Ran';
  Mark.textContent := 'ran';
  document.body.appendChild(Mark);
End.
