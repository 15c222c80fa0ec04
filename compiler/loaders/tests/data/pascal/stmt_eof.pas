unit stmt_eof;

interface

implementation

procedure Deep;
begin
  while True do
  begin
    repeat
      try
        A := 1;
