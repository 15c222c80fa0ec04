program LongLiterals;

const
  Quoted = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa''';
  Tabbed = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'#9'yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy';
  Many = 'ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''';

begin
  WriteLn(Length(Quoted), ' ', Copy(Quoted, 148, 1));
  WriteLn(Length(Tabbed), ' ', Pos(#9, Tabbed));
  WriteLn(Length(Many), ' ', Copy(Many, 1, 8));
  WriteLn('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa''');
end.
