unit Literals;
const A = 'it''s' + 'a'#13#10'b' + #$41 + #65 + #000065;
  Colour = #FF8000; Hex = $1F; Range = 1..2;
  F = 1.e5; G = 1.5e+; H = 2.5E-3; I = 7e2;
  "begin" := x//remark
  Bad = 'a'#x;
  Open = 'abc
  Empty = '';
  ok := s(.1.)^ @@p <> q;
