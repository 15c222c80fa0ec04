program StringListMember1;

uses
  Classes;

var
  Names: TStringList;
begin
  Names := TStringList.Create;
  Names.Add('one');
  Names.AddLine('two'); { error: TStringList has no AddLine }
  WriteLn(Names.Count, ' ', Names[0], ' ', Names.CommaText, ' ', Names.Text, ' ', Names.IndexOf('one'));
  Names.Free;
end.
