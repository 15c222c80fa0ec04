unit Members;

interface

uses Base;

type
  TColor = (clRed, clGreen);
  TPoint = record
    X, Y: Integer;
    case Kind: Integer of
      0: (Radius: Integer);
      1: (Width, Height: Integer);
  end;
  PPoint = ^TPoint;
  TItem = class
  private
    FCount: Integer;
    function GetLine(Index: Integer): String;
  public
    property Count: Integer read FCount write FCount;
    property Lines[Index: Integer]: String read GetLine; default;
  end;
  TItemClass = class of TItem;
  TItems = array of TItem;
  TOld = object
    procedure Init;
  end;
  POld = ^TOld;
  TShown = class(TItem)
    procedure Show;
  end;

const
  Reals: array[0..1] of Real = (1.5, 15);
  Origin: TPoint = (X: 1; Y: 2);
  Hex = $1E;

implementation

function TItem.GetLine(Index: Integer): String;
begin
  Result := Lines[Index];
end;

procedure TOld.Init;
begin
  inherited Init;
end;

procedure TShown.Show;
begin
  inherited Show;
  Self.FCount := Count;
end;

procedure Use(P: PPoint; C: TItemClass; Items: TItems; Item: TItem);
const
  Limit = 10;
type
  TLocal = (lcA, lcB);
var
  S: String;
  Ch: Char;
  O: POld;
  Local: TLocal;
label
  Done;
begin
  P^.X := P.Y + Limit;
  P^.Radius := P^.Height;
  C.Create.Count := Items[0].Count;
  S := Item[1] + Item.Lines[2];
  Ch := S[1];
  Ch := 'x';
  S := #13;
  S := '';
  Local := lcB;
  Base.Late := IntToStr(Ord(clGreen));
  S := TItem(Item).GetLine(0);
  Item.Free();
  New(O, Init);
  try
    Ord(lcA);
  except
    on E: Exception do
      S := E.Message;
  end;
Done:
  O := nil;
  P := @Origin;
  S := (Item as TShown).GetLine(0);
  P^.X := (P)^.Y;
  (P)^.X := 1;
  (Item as TShown).GetLine(0);
end;

end.
