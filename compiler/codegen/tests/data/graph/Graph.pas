program Graph;

uses People;

begin
  WriteLn('graph');
end.
