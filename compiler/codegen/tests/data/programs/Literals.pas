program Literals;
begin
  WriteLn('</script><script>alert(1)</script>');
  WriteLn('quotes '' and " and \ back');
  WriteLn('line sep para');
  WriteLn('tab'#9'end', #65#66);
  WriteLn('café');
end.
