unit SystemHelperMethods;

{ A system unit: nothing here is warned about. }

interface

type
  THelper = class
  private
    FUnused: Integer;
    procedure Unused;
  end;

implementation

var
  Unread: Integer;

procedure THelper.Unused;
begin
end;

procedure LocalHelper;
var X: Integer;
begin
  X := X + 1;
end;

function NoResult: Integer;
begin
end;

end.
