Unit Main;

Interface

Uses
  SystemDOM;

Type
Main = Class(Form)
  Published
    Procedure Button1Click(Sender: TObject);
    Procedure SetPageShown(Sender: TObject; Page: ContainerSetPage);
  Private
    { Private declarations }
  Public
    { Public declarations }
End;

Implementation

// The button shows the set's next page.
Procedure Main.Button1Click(Sender: TObject);
Begin
  ContainerSet1.ShowNextPage;
End;

// One mark in the page per page the set shows.
Procedure Main.SetPageShown(Sender: TObject; Page: ContainerSetPage);
Var
  Mark: TJSElement;
Begin
  Mark := document.createElement('div');
  Mark.id := 'PageShown';
  Mark.textContent := 'shown';
  document.body.appendChild(Mark);
End;

End.
