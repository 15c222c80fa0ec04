program Hostile;
var
  "odd name": Integer;
  "x</script>": String;
  "line sep": Integer;
  "this": Integer;
  S: String;
begin
  "odd name" := 3;
  "x</script>" := '</script>';
  S := '"''';
  "line sep" := 4;
  "this" := 5;
  WriteLn("odd name", "x</script>", S);
  WriteLn("line sep", "this", ' ');
end.
