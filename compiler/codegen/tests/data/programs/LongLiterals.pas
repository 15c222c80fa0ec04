program LongLiterals;

const
  Quoted = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa''';
  Tabbed = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'#9'yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy';
  Many = 'ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''ab''';

begin
  WriteLn(Length(Quoted), ' ', Quoted[148]);
  WriteLn(Length(Tabbed), ' ', Ord(Tabbed[101]));
  WriteLn(Length(Many), ' ', Copy(Many, 1, 8));
  WriteLn('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa''');
end.
