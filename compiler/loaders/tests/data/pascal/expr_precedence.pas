unit expr_precedence;

interface

implementation

procedure Expressions;
var
  A, B, C: Integer;
  X: Boolean;
  P: Pointer;
  S: set of Byte;
begin
  X := B = C;
  A := 1 + 2 * 3;
  A := (1 + 2) * 3;
  X := not A and B;
  X := not not X;
  A := -A - +B;
  X := (A < B) or (B <= C) xor (C >= A);
  X := A in S;
  X := Sender is TButton;
  P := TButton(Sender).Caption;
  P := Sender as TButton;
  A := A div 2 mod 3 shl 1 shr 1;
  X := A / B <> 1.5e3;
  X := P = nil;
  A := $FF + 1.5 + 2e-3;
  S := [];
  S := [1, 3..5];
  S := [A + 1, B];
  P := @Expressions;
  P := @@Handler;
  A := 'text' + #13#10;
end;

end.
