unit expr_parenthesised;

interface

implementation

procedure Run;
begin
  Writeln((Animal as TDog).Sound);
  Total := (Items)[2] + (A + B) * 3;
  Result := (Handlers[1])(Sender, 0);
  Value := (Cursor)^.Next^.Data;
  Count := (Pick(1)).Lines.Count;
  { At the start of a statement: a target and a call. }
  (Sender as TButton).Caption := 'Done';
  (Cursor)^.Next := nil;
  (Sender as TButton).Click;
end;

end.
