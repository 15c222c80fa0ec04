unit stmt_inherited;

interface

type
  TChild = class(TParent)
    constructor Create(Owner: TObject);
    destructor Destroy; override;
    procedure Paint(Canvas: TObject); override;
    procedure Loaded; override;
  end;

implementation

constructor TChild.Create(Owner: TObject);
begin
  inherited;
end;

destructor TChild.Destroy;
begin
  Free;
  inherited
end;

procedure TChild.Paint(Canvas: TObject);
begin
  if Canvas = nil then
    inherited
  else
    inherited Paint(Canvas);
  repeat
    inherited { again }
  until True;
end;

procedure TChild.Loaded;
begin
  try
    inherited;
  finally
    inherited
  end;
end;

end.
