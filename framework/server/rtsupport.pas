{ Small classes the server core and the renderers share: the response byte
  buffer, a hashed string list, the run-time font, the CSS style builder
  and its colour arithmetic, identifier tables of stored control
  definitions, hyperlink objects and the rich-text to HTML converter. }
unit rtsupport;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, TypInfo, fpjson, rtos, rtserial;

const
  clNone = 536870911;

type
  TCursor = type Integer;
  TBorderStyle = (bsNone, bsSingle, bsInSet, bsOutSet, bsDotted, bsDashed, bsControlInset);
  TFontStyle = (fsBold, fsItalic, fsUnderline, fsStrikeOut);
  TFontStyles = set of TFontStyle;

  { The growable byte buffer of responses. One request thread. }
  THttpStream = class(TObject)
  private
    { The bytes live in a string of their own, so that a text buffer's
      storage can be taken over without a copy. }
    FText: RawByteString;
    FMemory: PByte;
    FSize: Int64;
    FCapacity: Int64;
    FPosition: Int64;
    FUncompressedSize: Int64;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Clear;
    function Write(const Buffer; Count: Int64): Int64;
    { Takes over the string whose data Storage points to (its one reference)
      as the content, its first Size bytes written, when nothing is written
      yet; else the bytes are copied and the string is kept for the thread
      (see KeepStorage). Storage is nil afterwards. }
    procedure Adopt(var Storage: Pointer; Size: Int64);
    procedure WriteText(const Text: RawByteString);
    procedure WriteLine(const Text: RawByteString);
    function AsText: RawByteString;
    procedure LoadFromFile(const FileName: string);
    function GetUncompressedSize: Int64;
    function Compress: Boolean;
    property Memory: PByte read FMemory;
    property Size: Int64 read FSize;
    property Capacity: Int64 read FCapacity;
    property Position: Int64 read FPosition write FPosition;
    property UncompressedSize: Int64 read FUncompressedSize;
  end;

  THashStringList = class(TObject)
  private
    FBuckets: array[0..255] of TStringList;
    FCaseSensitive: Boolean;
  public
    constructor Create(ACaseSensitive: Boolean);
    destructor Destroy; override;
    function CreateBucket(ACaseSensitive: Boolean): TStringList; virtual;
    function BucketCount: Integer;
    function Bucket(Index: Integer): TStringList;
    function Hash(const Text: string): Integer;
    function Add(const Text: string): Integer;
    function AddObject(const Text: string; Obj: TObject): Integer;
    function Find(const Text: string; out Obj: TObject; Remove: Boolean): Boolean;
    function Get(const Text: string; out Obj: TObject): Boolean;
    function Contains(const Text: string): Boolean;
    procedure ToStrings(List: TStrings);
    procedure FreeObjects;
    property CaseSensitive: Boolean read FCaseSensitive;
  end;

  TFont = class(TPersistent)
  private
    FName: string;
    FStyle: TFontStyles;
    FColor: Integer;
    FHeight: Integer;
    FProperties: TStringList;
    function GetSize: Integer;
    procedure SetSize(Value: Integer);
    procedure SetProperties(Value: TStringList);
  public
    constructor Create;
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
  published
    property Name: string read FName write FName;
    property Style: TFontStyles read FStyle write FStyle;
    property Color: Integer read FColor write FColor;
    property Height: Integer read FHeight write FHeight;
    property Size: Integer read GetSize write SetSize;
    property Properties: TStringList read FProperties write SetProperties;
  end;

  THtmlStyler = class(TObject)
  public
    Style: string;
    Unit_: string;
    constructor Create;
    procedure Add(const AName, Value: string);
    procedure AddColor(const AName: string; Color: Integer);
    procedure AddFont(Font: TFont);
    procedure AddFontParts(const FontName: string; FontSize, Color: Integer; FontStyle: TFontStyles);
    procedure AddBackground(const ImageURL, Repeat_, Position: string);
    procedure AddBorder(Color: Integer; BorderStyle: TBorderStyle; Transparent: Boolean; Sides, Width: Integer);
    function StyleAttribute: string;
  end;

  THyperlinkObject = class(TSerializable)
  public
    Start, Finish: Integer;
    URL, Target: string;
    Parameters: TStringList;
    procedure AutoInitialize; override;
    procedure AutoFinalize; override;
    constructor CreateFromText(const Text: string);
  end;

  _THyperlinkObjectList = class(TAbstractList)
  private
    FItems: array of THyperlinkObject;
    function GetItems(Index: Integer): THyperlinkObject;
  public
    constructor Create; override;
    procedure Clear; override;
    function AddNewItem: Integer; override;
    function AddressOf(Index: Integer): Pointer; override;
    procedure Delete(Index: Integer); override;
    procedure SerializeItem(const AName: string; Index: Integer; S: TSerializer); override;
    procedure DeSerializeItem(const AName: string; Index: Integer; S: TSerializer); override;
    procedure SerializeItemJSON(Index: Integer; J: TJSONArray); override;
    procedure DeSerializeItemJSON(Index: Integer; J: TJSONObject); override;
    function Count: Integer; override;
    procedure SetCount(ACount: Integer); override;
    property Items[Index: Integer]: THyperlinkObject read GetItems; default;
  end;

  TRichTextDefaults = record
    FontName: string;
    Color: Integer;
    Size: Integer;
    StyleFlags: Integer;
    Alignment: Integer;
  end;

var
  { The catalog's base path, put before relative addresses. }
  CatalogBasePath: string = '';

{ Colours }
function GetSysColor(Index: Integer): Integer;
function ResolveColor(Color: Integer): Integer;
function ColorToHTML(Color: Integer): string;
function AdjustLightness(Color, Delta: Integer): Integer;
function ColorFromName(const Name: string; out Color: Longint): Boolean;

{ Tables and helpers }
function CursorFromName(const Name: string; out Cursor: Longint): Boolean;
function CursorCSSName(Cursor: Integer): string;
function BandFromName(const Name: string): Integer;
function BorderStyleFromName(const Name: string; Default: Integer): Integer;
function SidesOf(Flags: Integer): Integer;
function StripOuterQuotes(const Text: string): string;
function ReplaceFirstChar(const Text: string; C, Replacement: Char): string;
function LineBreaksToBR(const Text: string): string;
function IsAbsoluteURL(const Text: string): Boolean;
function AbsoluteURL(const Text: string): string;
function RichTextToHTML(const Text: UnicodeString; const Formatting: string; const Defaults: TRichTextDefaults;
  const Mode: string): UnicodeString;

{ One large text storage per thread, kept between requests: a page is
  written into memory already mapped and warm instead of being grown,
  faulted in and freed again each time. TakeStorage answers the data pointer
  of the kept string (its one reference, now the caller's) or nil;
  KeepStorage takes the string whose data Storage points to when none is kept
  and it is not too large, else frees it; Storage is nil afterwards. }
function TakeStorage: Pointer;
procedure KeepStorage(var Storage: Pointer);

implementation

type
  TNamedValue = record
    Name: string;
    Value: Integer;
  end;

const
  ColorCount = 54;
  FirstSystemColor = 24;

var
  Colors: array[0..ColorCount - 1] of TNamedValue = (
    (Name: 'clteal'; Value: 8421376), (Name: 'clpurple'; Value: 8388736), (Name: 'clnavy'; Value: 8388608),
    (Name: 'clolive'; Value: 32896), (Name: 'clgreen'; Value: 32768), (Name: 'clmaroon'; Value: 128),
    (Name: 'clblack'; Value: 0), (Name: 'clfuchsia'; Value: 16711935), (Name: 'cllime'; Value: 65280),
    (Name: 'clblue'; Value: 16711680), (Name: 'clred'; Value: 255), (Name: 'clyellow'; Value: 65535),
    (Name: 'clsilver'; Value: 12632256), (Name: 'clgray'; Value: 8421504), (Name: 'cldkgray'; Value: 8421504),
    (Name: 'clwhite'; Value: 16777215), (Name: 'clltgray'; Value: 12632256), (Name: 'claqua'; Value: 16776960),
    (Name: 'clmoneygreen'; Value: 12639424), (Name: 'clskyblue'; Value: 15780518),
    (Name: 'clcream'; Value: 15793151), (Name: 'clmedgray'; Value: 10789024), (Name: 'clNone'; Value: 536870911),
    (Name: 'clDefault'; Value: 16777215),
    (Name: 'clbtnface'; Value: 15), (Name: 'clscrollbar'; Value: 0), (Name: 'clwindowframe'; Value: 6),
    (Name: 'clhighlight'; Value: 13), (Name: 'clappworkspace'; Value: 12), (Name: 'clinactiveborder'; Value: 11),
    (Name: 'clactiveborder'; Value: 10), (Name: 'clcaptiontext'; Value: 9), (Name: 'clmenutext'; Value: 7),
    (Name: 'clhighlighttext'; Value: 14), (Name: 'clwindow'; Value: 5), (Name: 'clmenu'; Value: 4),
    (Name: 'clwindowtext'; Value: 8), (Name: 'clinactivecaption'; Value: 3), (Name: 'clactivecaption'; Value: 2),
    (Name: 'clbackground'; Value: 1), (Name: 'clinfobk'; Value: 24), (Name: 'clinfotext'; Value: 23),
    (Name: 'clbtnhighlight'; Value: 20), (Name: 'cl3dlight'; Value: 22), (Name: 'cl3ddkshadow'; Value: 21),
    (Name: 'clinactivecaptiontext'; Value: 19), (Name: 'clbtntext'; Value: 18), (Name: 'clgraytext'; Value: 17),
    (Name: 'clbtnshadow'; Value: 16), (Name: 'clGradientActiveCaption'; Value: 27),
    (Name: 'clGradientInactiveCaption'; Value: 28), (Name: 'clHotLight'; Value: 26),
    (Name: 'clMenuBar'; Value: 30), (Name: 'clMenuHighlight'; Value: 29));

  Cursors: array[0..21] of TNamedValue = (
    (Name: 'crDefault'; Value: 0), (Name: 'crArrow'; Value: -2), (Name: 'crCross'; Value: -3),
    (Name: 'crIBeam'; Value: -4), (Name: 'crSizeNESW'; Value: -6), (Name: 'crSizeNS'; Value: -7),
    (Name: 'crSizeNWSE'; Value: -8), (Name: 'crSizeWE'; Value: -9), (Name: 'crUpArrow'; Value: -10),
    (Name: 'crHourGlass'; Value: -11), (Name: 'crDrag'; Value: -12), (Name: 'crNoDrop'; Value: -13),
    (Name: 'crHSplit'; Value: -14), (Name: 'crVSplit'; Value: -15), (Name: 'crMultiDrag'; Value: -16),
    (Name: 'crSQLWait'; Value: -17), (Name: 'crNo'; Value: -18), (Name: 'crAppStart'; Value: -19),
    (Name: 'crHelp'; Value: -20), (Name: 'crHandPoint'; Value: -21), (Name: 'crSizeAll'; Value: -22),
    (Name: 'crSize'; Value: -22));

  CSSCursors: array[0..21] of TNamedValue = (
    (Name: 'default'; Value: 0), (Name: 'auto'; Value: -1), (Name: 'default'; Value: -2),
    (Name: 'crosshair'; Value: -3), (Name: 'text'; Value: -4), (Name: 'sw-resize'; Value: -6),
    (Name: 's-resize'; Value: -7), (Name: 'nw-resize'; Value: -8), (Name: 'w-resize'; Value: -9),
    (Name: 'n-resize'; Value: -10), (Name: 'wait'; Value: -11), (Name: 'move'; Value: -12),
    (Name: 'no-drop'; Value: -13), (Name: 'col-resize'; Value: -14), (Name: 'row-resize'; Value: -15),
    (Name: 'move'; Value: -16), (Name: 'wait'; Value: -17), (Name: 'not-allowed'; Value: -18),
    (Name: 'progress'; Value: -19), (Name: 'help'; Value: -20), (Name: 'pointer'; Value: -21),
    (Name: 'all-scroll'; Value: -22));

  BorderStyles: array[0..8] of TNamedValue = (
    (Name: 'bsNone'; Value: 0), (Name: 'bsDotted'; Value: 4), (Name: 'bsDashed'; Value: 5),
    (Name: 'bsSingle'; Value: 1), (Name: 'bsInSet'; Value: 2), (Name: 'bsOutSet'; Value: 3),
    (Name: 'bbs3D'; Value: 3), (Name: 'bbsFlat'; Value: 1), (Name: 'bbsNone'; Value: 0));

  Bands: array[0..27] of TNamedValue = (
    (Name: 'DocumentHeader'; Value: 0), (Name: 'ReportHeader'; Value: 0), (Name: 'PageHeader'; Value: 1),
    (Name: 'GHeader9'; Value: 2), (Name: 'GHeader8'; Value: 3), (Name: 'GHeader7'; Value: 4),
    (Name: 'GHeader6'; Value: 5), (Name: 'GHeader5'; Value: 6), (Name: 'GHeader4'; Value: 7),
    (Name: 'GHeader3'; Value: 8), (Name: 'GHeader2'; Value: 9), (Name: 'GHeader1'; Value: 10),
    (Name: 'GHeader0'; Value: 11), (Name: 'Detail'; Value: 12), (Name: 'DetailEditable'; Value: 13),
    (Name: 'GFooter0'; Value: 14), (Name: 'GFooter1'; Value: 15), (Name: 'GFooter2'; Value: 16),
    (Name: 'GFooter3'; Value: 17), (Name: 'GFooter4'; Value: 18), (Name: 'GFooter5'; Value: 19),
    (Name: 'GFooter6'; Value: 20), (Name: 'GFooter7'; Value: 21), (Name: 'GFooter8'; Value: 22),
    (Name: 'GFooter9'; Value: 23), (Name: 'PageFooter'; Value: 24), (Name: 'DocumentFooter'; Value: 25),
    (Name: 'ReportFooter'; Value: 25));

  { The classic desktop scheme stands for the system's colours, indexed by
    system colour number (0x00BBGGRR). }
  SystemColors: array[0..30] of Integer = (
    $C8D0D4, $A56E3A, $6A240A, $808080, $C8D0D4, $FFFFFF, $000000, $000000, $000000, $FFFFFF, $C8D0D4,
    $C8D0D4, $808080, $6A240A, $FFFFFF, $C8D0D4, $808080, $808080, $000000, $C8D0D4, $FFFFFF, $404040,
    $C8D0D4, $000000, $E1FFFF, $B5B5B5, $800000, $F0CAA6, $C0C0C0, $6A240A, $C8D0D4);

function FindNamed(const Table: array of TNamedValue; const Name: string; out Value: Longint): Boolean;
var
  I: Integer;
begin
  for I := 0 to High(Table) do
    if SameText(Table[I].Name, Name) then
    begin
      Value := Table[I].Value;
      Exit(True);
    end;
  Value := 0;
  Result := False;
end;

{ THttpStream }

constructor THttpStream.Create;
begin
  inherited Create;
  FUncompressedSize := -1;
end;

destructor THttpStream.Destroy;
begin
  Clear;
  inherited Destroy;
end;

const
  { A page of a few thousand rows; a larger storage is freed. }
  KeptStorageLimit = 16 * 1024 * 1024;

threadvar
  KeptStorage: Pointer;

function TakeStorage: Pointer;
begin
  Result := KeptStorage;
  KeptStorage := nil;
end;

procedure KeepStorage(var Storage: Pointer);
var
  Text: RawByteString;
begin
  if Storage = nil then
    Exit;
  if (KeptStorage = nil) and (Length(RawByteString(Storage)) <= KeptStorageLimit) then
    KeptStorage := Storage
  else
  begin
    Pointer(Text) := Storage;
    Text := '';
  end;
  Storage := nil;
end;

procedure THttpStream.Clear;
var
  Storage: Pointer;
begin
  Storage := Pointer(FText);
  Pointer(FText) := nil;
  KeepStorage(Storage);
  FMemory := nil;
  FCapacity := 0;
  FSize := 0;
  FPosition := 0;
end;

function THttpStream.Write(const Buffer; Count: Int64): Int64;
var
  EndPos, NewCapacity: Int64;
begin
  Result := 0;
  if (FPosition < 0) or (Count < 0) then
    Exit;
  EndPos := FPosition + Count;
  if EndPos <= 0 then
    Exit;
  if EndPos > FCapacity then
  begin
    NewCapacity := NextPowerOfTwo(EndPos);
    NewCapacity := (NewCapacity + 8191) div 8192 * 8192;
    SetLength(FText, NewCapacity);
    FMemory := Pointer(FText);
    FCapacity := NewCapacity;
  end;
  Move(Buffer, FMemory[FPosition], Count);
  FPosition := EndPos;
  if EndPos > FSize then
    FSize := EndPos;
  Result := Count;
end;

procedure THttpStream.Adopt(var Storage: Pointer; Size: Int64);
begin
  if Storage = nil then
    Exit;
  if (FSize > 0) or (FPosition <> 0) or (Size > Length(RawByteString(Storage))) then
  begin
    if Size > 0 then
      Write(Storage^, Size);
    KeepStorage(Storage);
    Exit;
  end;
  Clear;
  Pointer(FText) := Storage;
  Storage := nil;
  FMemory := Pointer(FText);
  FCapacity := Length(FText);
  FSize := Size;
  FPosition := Size;
end;

procedure THttpStream.WriteText(const Text: RawByteString);
begin
  if Text <> '' then
    Write(Text[1], Length(Text));
end;

procedure THttpStream.WriteLine(const Text: RawByteString);
begin
  WriteText(Text + #13);
end;

function THttpStream.AsText: RawByteString;
begin
  Result := '';
  if FPosition <= 0 then
    Exit;
  SetLength(Result, FPosition);
  Move(FMemory^, Result[1], FPosition);
end;

procedure THttpStream.LoadFromFile(const FileName: string);
var
  F: TFileStream;
  Data: RawByteString;
begin
  F := TFileStream.Create(FileName, fmOpenRead or fmShareDenyWrite);
  try
    Data := '';
    SetLength(Data, F.Size);
    if Data <> '' then
      F.ReadBuffer(Data[1], Length(Data));
  finally
    F.Free;
  end;
  WriteText(Data);
end;

function THttpStream.GetUncompressedSize: Int64;
begin
  if FUncompressedSize = -1 then
    Result := FSize
  else
    Result := FUncompressedSize;
end;

function THttpStream.Compress: Boolean;
var
  Data, Packed_: RawByteString;
begin
  Result := False;
  if FSize = 0 then
    Exit;
  SetLength(Data, FSize);
  Move(FMemory^, Data[1], FSize);
  if not DeflateData(Data, Packed_) then
    Exit;
  { The scratch buffer holds 1.1 times the content. }
  if Length(Packed_) > FSize * 11 div 10 then
    Exit;
  FUncompressedSize := FSize;
  FSize := 0;
  FPosition := 0;
  WriteText(Packed_);
  Result := True;
end;

{ THashStringList }

constructor THashStringList.Create(ACaseSensitive: Boolean);
var
  I: Integer;
begin
  inherited Create;
  FCaseSensitive := ACaseSensitive;
  for I := 0 to 255 do
    FBuckets[I] := CreateBucket(ACaseSensitive);
end;

destructor THashStringList.Destroy;
var
  I: Integer;
begin
  for I := 0 to 255 do
    FBuckets[I].Free;
  inherited Destroy;
end;

function THashStringList.CreateBucket(ACaseSensitive: Boolean): TStringList;
begin
  Result := TStringList.Create;
  Result.CaseSensitive := ACaseSensitive;
  Result.Duplicates := dupAccept;
  Result.Sorted := True;
end;

function THashStringList.BucketCount: Integer;
begin
  Result := 256;
end;

function THashStringList.Bucket(Index: Integer): TStringList;
begin
  Result := FBuckets[Index];
end;

function THashStringList.Hash(const Text: string): Integer;
var
  H: Cardinal;
  I: Integer;
  C: Char;
begin
  H := 5381;
  for I := 1 to Length(Text) do
  begin
    C := Text[I];
    if not FCaseSensitive and (C in ['a'..'z']) then
      C := Chr(Ord(C) - 32);
    {$push}{$Q-}{$R-}
    H := H * 33 + Ord(C);
    {$pop}
  end;
  Result := H and 255;
end;

function THashStringList.Add(const Text: string): Integer;
begin
  Result := FBuckets[Hash(Text)].Add(Text);
end;

function THashStringList.AddObject(const Text: string; Obj: TObject): Integer;
begin
  Result := FBuckets[Hash(Text)].AddObject(Text, Obj);
end;

function THashStringList.Find(const Text: string; out Obj: TObject; Remove: Boolean): Boolean;
var
  B: TStringList;
  Index: Integer;
begin
  Obj := nil;
  B := FBuckets[Hash(Text)];
  Result := B.Find(Text, Index);
  if not Result then
    Exit;
  Obj := B.Objects[Index];
  if Remove then
    B.Delete(Index);
end;

function THashStringList.Get(const Text: string; out Obj: TObject): Boolean;
begin
  Result := Find(Text, Obj, False);
end;

function THashStringList.Contains(const Text: string): Boolean;
var
  Obj: TObject;
begin
  Result := Find(Text, Obj, False);
end;

procedure THashStringList.ToStrings(List: TStrings);
var
  I: Integer;
begin
  List.Clear;
  for I := 0 to 255 do
    List.AddStrings(FBuckets[I]);
end;

procedure THashStringList.FreeObjects;
var
  I, K: Integer;
begin
  for I := 0 to 255 do
  begin
    for K := 0 to FBuckets[I].Count - 1 do
      FBuckets[I].Objects[K].Free;
    FBuckets[I].Clear;
  end;
end;

{ TFont }

constructor TFont.Create;
begin
  inherited Create;
  FName := 'Arial';
  FHeight := -1;
  FProperties := TStringList.Create;
end;

destructor TFont.Destroy;
begin
  FProperties.Free;
  inherited Destroy;
end;

function TFont.GetSize: Integer;
begin
  if FHeight = -1 then
    Result := 8
  else
    Result := Round(FHeight * -72 / 96);
end;

procedure TFont.SetSize(Value: Integer);
begin
  FHeight := Round(Value * -96 / 72);
end;

procedure TFont.SetProperties(Value: TStringList);
begin
  FProperties.Assign(Value);
end;

procedure TFont.Assign(Source: TPersistent);
begin
  if Source is TFont then
  begin
    FName := TFont(Source).FName;
    FHeight := TFont(Source).FHeight;
    FStyle := TFont(Source).FStyle;
    FColor := TFont(Source).FColor;
  end
  else
    inherited Assign(Source);
end;

{ Colours }

function GetSysColor(Index: Integer): Integer;
begin
  if (Index >= 0) and (Index <= High(SystemColors)) then
    Result := SystemColors[Index]
  else
    Result := 0;
end;

function ResolveColor(Color: Integer): Integer;
begin
  if Color < 0 then
    Result := GetSysColor(Color and $FF)
  else
    Result := Color;
end;

function ColorToHTML(Color: Integer): string;
begin
  if Color = clNone then
    Exit('');
  Result := '#' + IntToHex(Color and $FF, 2) + IntToHex((Color shr 8) and $FF, 2) +
    IntToHex((Color shr 16) and $FF, 2);
end;

function ColorFromName(const Name: string; out Color: Longint): Boolean;
begin
  Result := FindNamed(Colors, Name, Color);
end;

procedure ColorToHSL(Color: Integer; out H, S, L: Double);
var
  R, G, B, MaxC, MinC, Range: Double;
begin
  R := (Color and $FF) / 255;
  G := ((Color shr 8) and $FF) / 255;
  B := ((Color shr 16) and $FF) / 255;
  MaxC := R;
  if G > MaxC then MaxC := G;
  if B > MaxC then MaxC := B;
  MinC := R;
  if G < MinC then MinC := G;
  if B < MinC then MinC := B;
  L := (MaxC + MinC) / 2;
  if MaxC = MinC then
  begin
    H := 0;
    S := 0;
    Exit;
  end;
  Range := MaxC - MinC;
  if L <= 0.5 then
    S := Range / (MaxC + MinC)
  else
    S := Range / (2 - MaxC - MinC);
  if MaxC = R then
    H := (G - B) / Range
  else if MaxC = G then
    H := 2 + (B - R) / Range
  else
    H := 4 + (R - G) / Range;
  H := H * 60;
  if H < 0 then
    H := H + 360;
end;

function HueValue(M1, M2, Hue: Double): Double;
begin
  while Hue < 0 do Hue := Hue + 360;
  while Hue >= 360 do Hue := Hue - 360;
  if Hue < 60 then
    Result := M1 + (M2 - M1) * Hue / 60
  else if Hue < 180 then
    Result := M2
  else if Hue < 240 then
    Result := M1 + (M2 - M1) * (240 - Hue) / 60
  else
    Result := M1;
end;

function AdjustLightness(Color, Delta: Integer): Integer;
var
  H, S, L, M1, M2: Double;
  R, G, B, Lum: Integer;
begin
  ColorToHSL(ResolveColor(Color), H, S, L);
  Lum := Round(L * 255) + Delta;
  if Lum < 0 then Lum := 0;
  if Lum > 255 then Lum := 255;
  L := Lum / 255;
  if S = 0 then
  begin
    R := Round(L * 255);
    G := R;
    B := R;
  end
  else
  begin
    if L <= 0.5 then
      M2 := L * (1 + S)
    else
      M2 := L + S - L * S;
    M1 := 2 * L - M2;
    R := Round(HueValue(M1, M2, H + 120) * 255);
    G := Round(HueValue(M1, M2, H) * 255);
    B := Round(HueValue(M1, M2, H - 120) * 255);
  end;
  Result := R or (G shl 8) or (B shl 16);
end;

{ THtmlStyler }

constructor THtmlStyler.Create;
begin
  inherited Create;
  Unit_ := 'px';
end;

procedure THtmlStyler.Add(const AName, Value: string);
begin
  if Style <> '' then
    Style := Style + ';';
  Style := Style + AName + ':' + Value;
end;

procedure THtmlStyler.AddColor(const AName: string; Color: Integer);
begin
  if Color <> clNone then
    Add(AName, ColorToHTML(Color));
end;

procedure THtmlStyler.AddFont(Font: TFont);
begin
  if Font.Height = -1 then
    AddFontParts(Font.Name, -1, Font.Color, Font.Style)
  else
    AddFontParts(Font.Name, Font.Size, Font.Color, Font.Style);
end;

procedure THtmlStyler.AddFontParts(const FontName: string; FontSize, Color: Integer; FontStyle: TFontStyles);
begin
  Add('font-family', FontName);
  AddColor('color', Color);
  if FontSize <> -1 then
    Add('font-size', IntToStr(FontSize) + 'pt');
  if fsItalic in FontStyle then
    Add('font-style', 'italic')
  else
    Add('font-style', 'normal');
  if fsBold in FontStyle then
    Add('font-weight', 'bolder')
  else
    Add('font-weight', 'normal');
  if [fsUnderline, fsStrikeOut] <= FontStyle then
    Add('text-decoration', 'underline line-through')
  else if fsUnderline in FontStyle then
    Add('text-decoration', 'underline')
  else if fsStrikeOut in FontStyle then
    Add('text-decoration', 'line-through')
  else
    Add('text-decoration', 'none');
end;

procedure THtmlStyler.AddBackground(const ImageURL, Repeat_, Position: string);
begin
  if ImageURL = '' then
    Exit;
  Add('background-image', 'url(''' + ImageURL + ''')');
  if Repeat_ <> '' then
    Add('background-repeat', Repeat_)
  else
    Add('background-repeat', 'no-repeat');
  if Position <> '' then
    Add('background-position', Position);
end;

procedure THtmlStyler.AddBorder(Color: Integer; BorderStyle: TBorderStyle; Transparent: Boolean;
  Sides, Width: Integer);
var
  Plain, Darker, Lighter, W: string;

  procedure Side(Bit: Integer; const AName, AColor, Kind: string);
  begin
    if (Sides and Bit) <> 0 then
      Add(AName, AColor + ' ' + W + ' ' + Kind);
  end;

  procedure FourSides(const Left, Top, Right, Bottom, Kind: string);
  begin
    Side(1, 'border-left', Left, Kind);
    Side(8, 'border-bottom', Bottom, Kind);
    Side(4, 'border-right', Right, Kind);
    Side(2, 'border-top', Top, Kind);
  end;

  procedure Lines(const Kind: string);
  begin
    if (Sides and 15) = 15 then
      Add('border', Plain + ' ' + W + ' ' + Kind)
    else
      FourSides(Plain, Plain, Plain, Plain, Kind);
  end;

begin
  if Transparent then
  begin
    Plain := 'transparent';
    Darker := Plain;
    Lighter := Plain;
  end
  else
  begin
    Plain := ColorToHTML(Color);
    Darker := ColorToHTML(AdjustLightness(Color, -40));
    Lighter := ColorToHTML(AdjustLightness(Color, 40));
  end;
  W := IntToStr(Width) + Unit_;
  case BorderStyle of
    bsNone: Add('border-style', 'none');
    bsInSet: FourSides(Darker, Darker, Lighter, Lighter, 'solid');
    bsOutSet: FourSides(Lighter, Lighter, Darker, Darker, 'solid');
    bsControlInset:
      begin
        Add('border-style', 'inset');
        Add('border-width', '2');
      end;
    bsSingle: Lines('solid');
    bsDotted: Lines('dotted');
    bsDashed: Lines('dashed');
  end;
end;

function THtmlStyler.StyleAttribute: string;
begin
  Result := 'style="' + Style + '"';
end;

{ THyperlinkObject }

procedure THyperlinkObject.AutoInitialize;
begin
  Parameters := TStringList.Create;
end;

procedure THyperlinkObject.AutoFinalize;
begin
  FreeAndNil(Parameters);
end;

function FirstTildeToColon(const Text: string): string;
var
  P: Integer;
begin
  Result := Text;
  P := Pos('~', Result);
  if P > 0 then
    Result[P] := ':';
end;

{ A stored link address: its first "~" stands for its first ":", and the
  address's own "~" and "%" travel as "%7E" and "%25". }
function DecodeLinkAddress(const Text: string): string;
var
  I: Integer;
  S: string;
begin
  S := FirstTildeToColon(Text);
  Result := '';
  I := 1;
  while I <= Length(S) do
  begin
    if (S[I] = '%') and (I + 2 <= Length(S)) and SameText(Copy(S, I, 3), '%7E') then
    begin
      Result := Result + '~';
      Inc(I, 3);
    end
    else if (S[I] = '%') and (I + 2 <= Length(S)) and (Copy(S, I, 3) = '%25') then
    begin
      Result := Result + '%';
      Inc(I, 3);
    end
    else
    begin
      Result := Result + S[I];
      Inc(I);
    end;
  end;
end;

{ "H(start:finish)", "H(start:finish:url)" or "H(start:finish:url:window)":
  the colons of the address after its first are its own, so the address is
  everything between the positions and the last field. }
constructor THyperlinkObject.CreateFromText(const Text: string);
var
  Open, Close, I: Integer;
  Rest: string;
  Fields: TStringList;
begin
  Create;
  Open := Pos('(', Text);
  Close := LastDelimiter(')', Text);
  if (Open = 0) or (Close < Open) then
    Rest := ''
  else
    Rest := Trim(Copy(Text, Open + 1, Close - Open - 1));
  Fields := TStringList.Create;
  try
    while Rest <> '' do
      Fields.Add(SplitAt(Rest, ':'));
    if Fields.Count > 0 then
      Start := StrToIntSafe(Fields[0]);
    if Fields.Count > 1 then
      Finish := StrToIntSafe(Fields[1]);
    if Fields.Count = 3 then
      URL := DecodeLinkAddress(Fields[2])
    else if Fields.Count > 3 then
    begin
      Rest := Fields[2];
      for I := 3 to Fields.Count - 2 do
        Rest := Rest + ':' + Fields[I];
      URL := DecodeLinkAddress(Rest);
      Target := FirstTildeToColon(Fields[Fields.Count - 1]);
    end;
  finally
    Fields.Free;
  end;
end;

{ _THyperlinkObjectList }

constructor _THyperlinkObjectList.Create;
begin
  inherited Create;
  MemberClass := THyperlinkObject;
  MemberTypeName := 'THyperlinkObject';
end;

function _THyperlinkObjectList.GetItems(Index: Integer): THyperlinkObject;
begin
  if (Index < 0) or (Index >= Length(FItems)) then
    raise ERangeError.CreateFmt('Index error: _THyperlinkObjectList.GetItems(%d)', [Index]);
  Result := FItems[Index];
end;

procedure _THyperlinkObjectList.Clear;
var
  I: Integer;
begin
  if FreeOnClear then
    for I := 0 to High(FItems) do
      FItems[I].Free;
  SetLength(FItems, 0);
end;

function _THyperlinkObjectList.AddNewItem: Integer;
begin
  Result := Length(FItems);
  SetLength(FItems, Result + 1);
  FItems[Result] := THyperlinkObject.Create;
end;

function _THyperlinkObjectList.AddressOf(Index: Integer): Pointer;
begin
  if (Index < 0) or (Index >= Length(FItems)) then
    raise ERangeError.CreateFmt('Index error: _THyperlinkObjectList.AddressOf(%d)', [Index]);
  Result := @FItems[Index];
end;

procedure _THyperlinkObjectList.Delete(Index: Integer);
var
  I: Integer;
begin
  if (Index < 0) or (Index >= Length(FItems)) then
    raise ERangeError.CreateFmt('Index error: _THyperlinkObjectList.Delete(%d)', [Index]);
  for I := Index to High(FItems) - 1 do
    FItems[I] := FItems[I + 1];
  SetLength(FItems, Length(FItems) - 1);
end;

procedure _THyperlinkObjectList.SerializeItem(const AName: string; Index: Integer; S: TSerializer);
begin
  if Items[Index] is TSerializable then
    Items[Index].Serialize(S);
end;

procedure _THyperlinkObjectList.DeSerializeItem(const AName: string; Index: Integer; S: TSerializer);
begin
  if Items[Index] is TSerializable then
    Items[Index].DeSerialize(S);
end;

procedure _THyperlinkObjectList.SerializeItemJSON(Index: Integer; J: TJSONArray);
var
  O: TJSONObject;
begin
  O := TJSONObject.Create;
  Items[Index].SerializeJSON(O);
  J.Add(O);
end;

procedure _THyperlinkObjectList.DeSerializeItemJSON(Index: Integer; J: TJSONObject);
begin
  Items[Index].DeSerializeJSON(J);
end;

function _THyperlinkObjectList.Count: Integer;
begin
  Result := Length(FItems);
end;

procedure _THyperlinkObjectList.SetCount(ACount: Integer);
begin
  SetLength(FItems, ACount);
end;

{ Tables and helpers }

function CursorFromName(const Name: string; out Cursor: Longint): Boolean;
begin
  Result := FindNamed(Cursors, Name, Cursor);
end;

function CursorCSSName(Cursor: Integer): string;
var
  I: Integer;
begin
  for I := 0 to High(CSSCursors) do
    if CSSCursors[I].Value = Cursor then
      Exit(CSSCursors[I].Name);
  Result := 'default';
end;

function BandFromName(const Name: string): Integer;
var
  V: Longint;
begin
  if FindNamed(Bands, Name, V) then
    Result := V
  else
    Result := 12;
end;

function BorderStyleFromName(const Name: string; Default: Integer): Integer;
var
  V: Longint;
begin
  if FindNamed(BorderStyles, Name, V) then
    Result := V
  else
    Result := Default;
end;

function SidesOf(Flags: Integer): Integer;
begin
  Result := Flags and 15;
end;

function StripOuterQuotes(const Text: string): string;
begin
  Result := Text;
  if (Result <> '') and (Result[1] in ['"', '''']) then
    Delete(Result, 1, 1);
  if (Result <> '') and (Result[Length(Result)] in ['"', '''']) then
    Delete(Result, Length(Result), 1);
end;

function ReplaceFirstChar(const Text: string; C, Replacement: Char): string;
var
  P: Integer;
begin
  Result := Text;
  P := Pos(C, Result);
  if P > 0 then
    Result[P] := Replacement;
end;

function LineBreaksToBR(const Text: string): string;
begin
  Result := StringReplace(Text, #13#10, '<br>', [rfReplaceAll]);
  Result := StringReplace(Result, #13, '<br>', [rfReplaceAll]);
  Result := StringReplace(Result, #10, '<br>', [rfReplaceAll]);
end;

function IsAbsoluteURL(const Text: string): Boolean;
var
  T: string;
begin
  T := Trim(Text);
  Result := StartsText(T, 'http://') or StartsText(T, 'https://') or StartsText(T, 'ftp://') or
    StartsText(T, 'mailto:');
end;

function AbsoluteURL(const Text: string): string;
begin
  Result := Trim(Text);
  if (Result = '') or IsAbsoluteURL(Result) then
    Exit;
  if Result[1] = '/' then
    Delete(Result, 1, 1);
  Result := CatalogBasePath + Result;
end;

{ Rich text }

{ Entries of the formatting list, a comma text: an entry in double quotes
  (a doubled quote standing for one) is taken whole, without its quotes;
  in an unquoted entry commas inside parentheses belong to the entry. }
procedure SplitEntries(const Formatting: string; Entries: TStrings);
var
  I, Depth, N: Integer;
  Entry: string;
begin
  Entries.Clear;
  N := Length(Formatting);
  I := 1;
  while I <= N do
  begin
    while (I <= N) and (Formatting[I] <= ' ') do
      Inc(I);
    if I > N then
      Break;
    Entry := '';
    if Formatting[I] = '"' then
    begin
      Inc(I);
      while I <= N do
      begin
        if Formatting[I] = '"' then
        begin
          if (I < N) and (Formatting[I + 1] = '"') then
          begin
            Entry := Entry + '"';
            Inc(I, 2);
            Continue;
          end;
          Inc(I);
          Break;
        end;
        Entry := Entry + Formatting[I];
        Inc(I);
      end;
      while (I <= N) and (Formatting[I] <> ',') do
        Inc(I);
    end
    else
    begin
      Depth := 0;
      while I <= N do
      begin
        case Formatting[I] of
          '(': Inc(Depth);
          ')': if Depth > 0 then Dec(Depth);
          ',': if Depth = 0 then Break;
        end;
        Entry := Entry + Formatting[I];
        Inc(I);
      end;
      Entry := Trim(Entry);
    end;
    Inc(I);
    if Entry <> '' then
      Entries.Add(Entry);
  end;
end;

{ The fields of an entry "X(a:b:key=value:...)". }
procedure EntryFields(const Entry: string; Fields: TStrings);
var
  Open, Close: Integer;
  Rest: string;
begin
  Fields.Clear;
  Open := Pos('(', Entry);
  Close := LastDelimiter(')', Entry);
  if (Open = 0) or (Close < Open) then
    Exit;
  Rest := Copy(Entry, Open + 1, Close - Open - 1);
  while Rest <> '' do
    Fields.Add(SplitAt(Rest, ':'));
end;

{ Value of key in the fields after the first two; Present tells whether the
  key is there, HasValue whether it carries a value. }
function KeyValue(Fields: TStrings; const Key: string; out Present, HasValue: Boolean): string;
var
  I, P: Integer;
begin
  Present := False;
  HasValue := False;
  Result := '';
  for I := 2 to Fields.Count - 1 do
  begin
    P := Pos('=', Fields[I]);
    if (P > 0) and SameText(Copy(Fields[I], 1, P - 1), Key) then
    begin
      Present := True;
      Result := Copy(Fields[I], P + 1, MaxInt);
      HasValue := Result <> '';
      Exit;
    end;
    if (P = 0) and SameText(Fields[I], Key) then
    begin
      Present := True;
      Exit;
    end;
  end;
end;

function RichTextToHTML(const Text: UnicodeString; const Formatting: string; const Defaults: TRichTextDefaults;
  const Mode: string): UnicodeString;
var
  Entries, Fields: TStringList;
  Links: TList;
  I, K, Last, RunStart, RunFinish, Flags, PrevFlags, PrevSize, PrevColor, Align, PrevAlign,
    Indent, PrevIndent, Numbered, PrevNumbered: Integer;
  Paragraph, Run: UnicodeString;
  Output: UnicodeString;
  Entry, FontName, PrevName, Declarations, V, AlignText: string;
  Present, HasValue, ParagraphOpen: Boolean;
  Link: THyperlinkObject;
  Size, Color: Integer;

  { The text between two positions, escaped for HTML. }
  function Plain(FromPos, ToPos: Integer): UnicodeString;
  begin
    if ToPos > FromPos then
    begin
      Result := UnicodeStringReplace(Copy(Text, FromPos + 1, ToPos - FromPos), '&', '&amp;', [rfReplaceAll]);
      Result := UnicodeStringReplace(Result, '<', '&lt;', [rfReplaceAll]);
      Result := UnicodeStringReplace(Result, '>', '&gt;', [rfReplaceAll]);
      Result := UnicodeStringReplace(Result, '"', '&quot;', [rfReplaceAll]);
    end
    else
      Result := '';
  end;

  { A link's address for an attribute: escaped; a script address is left out. }
  function LinkAddress(const URL: string): string;
  var
    Scheme: string;
    I: Integer;
  begin
    { Browsers skip blanks and control characters inside the scheme. }
    Scheme := '';
    I := 1;
    while (I <= Length(URL)) and (Length(Scheme) < 11) do
    begin
      if URL[I] > ' ' then
        Scheme := Scheme + LowerCase(URL[I]);
      Inc(I);
    end;
    if (Pos('javascript:', Scheme) = 1) or (Pos('vbscript:', Scheme) = 1) or (Pos('data:', Scheme) = 1) then
      Exit('');
    Result := StringReplace(URL, '&', '&amp;', [rfReplaceAll]);
    Result := StringReplace(Result, '"', '&quot;', [rfReplaceAll]);
    Result := StringReplace(Result, '<', '&lt;', [rfReplaceAll]);
  end;

  { The window of the design's records is 1 for a new window; older
    records name the target. }
  function TargetOf(const Stored: string): string;
  begin
    if (Stored = '1') or (Stored = 'Self:_') then
      Result := '_blank'
    else if Stored = 'Top:_' then
      Result := '_top'
    else
      Result := '_Self';
  end;

begin
  if Text = '' then
    Exit('');
  if (Mode <> 'HTML') or (Formatting = '') then
    Exit(Text);
  Entries := TStringList.Create;
  Fields := TStringList.Create;
  Links := TList.Create;
  try
    SplitEntries(Formatting, Entries);
    for I := 0 to Entries.Count - 1 do
      if UpCase(Entries[I][1]) = 'H' then
        Links.Add(THyperlinkObject.CreateFromText(Entries[I]));
    Output := '';
    Paragraph := '';
    ParagraphOpen := False;
    Last := 0;
    PrevName := Defaults.FontName;
    PrevSize := Defaults.Size;
    PrevColor := Defaults.Color;
    PrevFlags := Defaults.StyleFlags;
    PrevAlign := Defaults.Alignment;
    PrevIndent := 0;
    PrevNumbered := 0;
    for I := 0 to Entries.Count - 1 do
    begin
      Entry := Entries[I];
      EntryFields(Entry, Fields);
      if Fields.Count < 2 then
        Continue;
      RunStart := StrToIntSafe(Fields[0]);
      RunFinish := StrToIntSafe(Fields[1]);
      case UpCase(Entry[1]) of
        'S':
          begin
            Paragraph := Paragraph + Plain(Last, RunStart);
            ParagraphOpen := True;
            Run := '';
            for K := 0 to Links.Count - 1 do
            begin
              Link := THyperlinkObject(Links[K]);
              if Link.Start = RunStart then
                Run := Run + UnicodeString('<a target="' + TargetOf(Link.Target) + '" href="' +
                  LinkAddress(Link.URL) + '">');
            end;
            V := KeyValue(Fields, 'N', Present, HasValue);
            if HasValue then FontName := V else if Present then FontName := PrevName else FontName := Defaults.FontName;
            V := KeyValue(Fields, 'S', Present, HasValue);
            if HasValue then Size := StrToIntSafe(V) else if Present then Size := PrevSize else Size := Defaults.Size;
            V := KeyValue(Fields, 'C', Present, HasValue);
            if HasValue then Color := StrToIntSafe(V) else if Present then Color := PrevColor else Color := Defaults.Color;
            V := KeyValue(Fields, 'T', Present, HasValue);
            if HasValue then
            begin
              Flags := 0;
              if Pos('B', UpperCase(V)) > 0 then Flags := Flags or 1;
              if Pos('I', UpperCase(V)) > 0 then Flags := Flags or 2;
              if Pos('U', UpperCase(V)) > 0 then Flags := Flags or 4;
              if Pos('S', UpperCase(V)) > 0 then Flags := Flags or 8;
            end
            else if Present then
              Flags := PrevFlags
            else
              Flags := Defaults.StyleFlags;
            Declarations := '';
            if FontName <> Defaults.FontName then
              Declarations := Declarations + 'font-family:' + FontName + ';';
            if Size <> Defaults.Size then
              Declarations := Declarations + 'font-size:' + IntToStr(Size) + 'pt;';
            if Color <> Defaults.Color then
              Declarations := Declarations + 'color:' + ColorToHTML(Color) + ';';
            if Flags <> Defaults.StyleFlags then
            begin
              if (Flags and 2) <> 0 then
                Declarations := Declarations + 'font-style:italic;'
              else
                Declarations := Declarations + 'font-style:normal;';
              if (Flags and 1) <> 0 then
                Declarations := Declarations + 'font-weight:bolder;'
              else
                Declarations := Declarations + 'font-weight:normal;';
              if (Flags and 12) = 12 then
                Declarations := Declarations + 'text-decoration:underline line-through;'
              else if (Flags and 4) <> 0 then
                Declarations := Declarations + 'text-decoration:underline;'
              else if (Flags and 8) <> 0 then
                Declarations := Declarations + 'text-decoration:line-through;'
              else
                Declarations := Declarations + 'text-decoration:none';
            end;
            if Declarations <> '' then
              Run := Run + UnicodeString('<span style="' + Declarations + '">') + Plain(RunStart, RunFinish) + '</span>'
            else
              Run := Run + Plain(RunStart, RunFinish);
            for K := 0 to Links.Count - 1 do
              if THyperlinkObject(Links[K]).Finish = RunFinish then
                Run := Run + '</a>';
            Paragraph := Paragraph + Run;
            if RunFinish > Last then
              Last := RunFinish;
            PrevName := FontName;
            PrevSize := Size;
            PrevColor := Color;
            PrevFlags := Flags;
          end;
        'P':
          begin
            Paragraph := Paragraph + Plain(Last, RunFinish);
            if RunFinish > Last then
              Last := RunFinish;
            V := KeyValue(Fields, 'A', Present, HasValue);
            if HasValue then Align := StrToIntSafe(V) else if Present then Align := PrevAlign else Align := Defaults.Alignment;
            V := KeyValue(Fields, 'F', Present, HasValue);
            if HasValue then Indent := StrToIntSafe(V) else if Present then Indent := PrevIndent else Indent := 0;
            V := KeyValue(Fields, 'N', Present, HasValue);
            if HasValue then Numbered := StrToIntSafe(V) else if Present then Numbered := PrevNumbered else Numbered := 0;
            case Align of
              1: AlignText := 'right';
              2: AlignText := 'center';
            else
              AlignText := 'left';
            end;
            Output := Output + UnicodeString('<div style="text-align:' + AlignText + ';margin-left:' +
              IntToStr(Indent) + '">');
            if Numbered = 1 then
              Output := Output + '<ul><li>' + Paragraph + '</li></ul>'
            else
              Output := Output + Paragraph;
            Output := Output + '</div>';
            Paragraph := '';
            ParagraphOpen := False;
            PrevAlign := Align;
            PrevIndent := Indent;
            PrevNumbered := Numbered;
          end;
      end;
    end;
    if ParagraphOpen or (Paragraph <> '') then
      Output := Output + Paragraph;
    Output := Output + Plain(Last, Length(Text));
    Output := UnicodeStringReplace(Output, #13#10, '<br>', [rfReplaceAll]);
    Result := UnicodeStringReplace(Output, #10, '<br>', [rfReplaceAll]);
  finally
    for I := 0 to Links.Count - 1 do
      TObject(Links[I]).Free;
    Links.Free;
    Fields.Free;
    Entries.Free;
  end;
end;

{ Start-up: the system colours of the colour table, and the type maps of
  the control reader. }

function IdentToColor(const Ident: string; out Value: Longint): Boolean;
begin
  Result := ColorFromName(Ident, Value);
end;

function IdentToBorderStyle(const Ident: string; out Value: Longint): Boolean;
begin
  Value := BorderStyleFromName(Ident, 0);
  Result := True;
end;

function IdentToBoolean(const Ident: string; out Value: Longint): Boolean;
begin
  Result := True;
  if SameText(Ident, 'True') then
    Value := 1
  else if SameText(Ident, 'False') then
    Value := 0
  else
  begin
    Value := 0;
    Result := False;
  end;
end;

function IdentToCursor(const Ident: string; out Value: Longint): Boolean;
begin
  Result := CursorFromName(Ident, Value);
end;

procedure ResolveSystemColors;
var
  I: Integer;
begin
  for I := FirstSystemColor to ColorCount - 1 do
    Colors[I].Value := GetSysColor(Colors[I].Value);
end;

initialization
  ResolveSystemColors;
  RegisterIntegerConsts(TypeInfo(Integer), @IdentToColor);
  RegisterIntegerConsts(TypeInfo(TBorderStyle), @IdentToBorderStyle);
  RegisterIntegerConsts(TypeInfo(Boolean), @IdentToBoolean);
  RegisterIntegerConsts(TypeInfo(TCursor), @IdentToCursor);

end.
