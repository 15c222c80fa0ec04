unit Navigation;

interface

(** Shows a form of the project.
  @param FormName the form shown *)
procedure OpenForm(FormName: String); ['WebAction=True', 'WAParam=name=FormName;editor=FormName'];
procedure RunWebMethod(MethodName: String; Arguments: String = ''); ['WebAction=True'];
procedure Log(Text: String);

implementation

procedure OpenForm(FormName: String);
begin
end;

procedure RunWebMethod(MethodName: String; Arguments: String);
begin
end;

procedure Log(Text: String);
begin
end;

end.
