{ Writes component trees through Free Pascal's own class library, as an
  outside oracle of the component stream converters. For each case it
  writes <case>.bin (the binary stream) and <case>.txt (the class library's
  text form of it) into the folder named by the first argument. }
program streamoracle;
{$mode objfpc}{$H+}
uses Classes, SysUtils;

type
  TColour = (clRed, clGreen, clBlue);
  TColours = set of TColour;

  TFontish = class(TPersistent)
  private
    FName: string;
    FSize: Integer;
    FStyle: TColours;
  published
    property Name: string read FName write FName;
    property Size: Integer read FSize write FSize;
    property Style: TColours read FStyle write FStyle default [];
  end;

  TItem = class(TCollectionItem)
  private
    FCaption: string;
    FValue: Integer;
  published
    property Caption: string read FCaption write FCaption;
    property Value: Integer read FValue write FValue default 0;
  end;

  TKitchen = class(TComponent)
  private
    FSmall, FMedium, FLarge: Integer;
    FHuge: Int64;
    FRatio: Extended;
    FTitle, FLongText: string;
    FColour: TColour;
    FColours: TColours;
    FEnabled, FVisible: Boolean;
    FFont: TFontish;
    FItems: TCollection;
    FLines: TStrings;
    FBuddy: TComponent;
    FOnClick: TNotifyEvent;
    FData: string;
    FWide: Boolean;
    procedure WriteData(S: TStream);
    procedure ReadData(S: TStream);
    procedure WriteNumbers(W: TWriter);
    procedure ReadNumbers(R: TReader);
    procedure WriteWide(W: TWriter);
    procedure ReadWide(R: TReader);
  protected
    procedure DefineProperties(Filer: TFiler); override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    { Properties that the designed-form XML keeps as attributes come first:
      it reads them back before those it keeps as elements. }
    property Small: Integer read FSmall write FSmall default 0;
    property Medium: Integer read FMedium write FMedium default 0;
    property Large: Integer read FLarge write FLarge default 0;
    property Huge: Int64 read FHuge write FHuge default 0;
    property Ratio: Extended read FRatio write FRatio;
    property Colour: TColour read FColour write FColour default clRed;
    property Enabled: Boolean read FEnabled write FEnabled default False;
    property Visible: Boolean read FVisible write FVisible default True;
    property Buddy: TComponent read FBuddy write FBuddy;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
    property Font: TFontish read FFont write FFont;
    property Title: string read FTitle write FTitle;
    property LongText: string read FLongText write FLongText;
    property Colours: TColours read FColours write FColours default [];
    property Items: TCollection read FItems write FItems;
    property Lines: TStrings read FLines write FLines;
  end;

  TForm1 = class(TKitchen)
  published
    procedure KitchenClick(Sender: TObject);
  end;

procedure TForm1.KitchenClick(Sender: TObject);
begin
end;

constructor TKitchen.Create(AOwner: TComponent);
begin
  inherited;
  FVisible := True;
  FFont := TFontish.Create;
  FItems := TCollection.Create(TItem);
  FLines := TStringList.Create;
end;

destructor TKitchen.Destroy;
begin
  FFont.Free;
  FItems.Free;
  FLines.Free;
  inherited;
end;

procedure TKitchen.WriteData(S: TStream);
begin
  S.Write(FData[1], Length(FData));
end;

procedure TKitchen.ReadData(S: TStream);
begin
end;

procedure TKitchen.WriteNumbers(W: TWriter);
begin
  W.WriteListBegin;
  W.WriteInteger(1);
  W.WriteInteger(300);
  W.WriteInteger(-70000);
  W.WriteInteger(Int64(5000000000));
  W.WriteFloat(2.5);
  W.WriteIdent('clBlue');
  W.WriteIdent('nil');
  W.WriteBoolean(True);
  W.WriteString('x');
  W.WriteListBegin;
  W.WriteInteger(7);
  W.WriteListEnd;
  W.WriteListEnd;
end;

procedure TKitchen.ReadNumbers(R: TReader);
begin
end;

procedure TKitchen.WriteWide(W: TWriter);
begin
  W.WriteWideString(WideString('ab') + WideChar($4E2D) + WideString('c'));
end;

procedure TKitchen.ReadWide(R: TReader);
begin
end;

procedure TKitchen.DefineProperties(Filer: TFiler);
begin
  inherited;
  Filer.DefineBinaryProperty('Data', @ReadData, @WriteData, FData <> '');
  Filer.DefineProperty('Numbers', @ReadNumbers, @WriteNumbers, FSmall <> 0);
  Filer.DefineProperty('Wide', @ReadWide, @WriteWide, FWide);
end;

procedure TKitchen.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to ComponentCount - 1 do
    Proc(Components[I]);
end;

procedure Save(const Folder, Name: string; Stream: TMemoryStream);
var
  Text: TMemoryStream;
begin
  Stream.SaveToFile(Folder + '/' + Name + '.bin');
  Stream.Position := 0;
  Text := TMemoryStream.Create;
  try
    ObjectBinaryToText(Stream, Text);
    Text.SaveToFile(Folder + '/' + Name + '.txt');
  finally
    Text.Free;
  end;
end;

procedure SaveBinary(const Folder, Name: string; Stream: TMemoryStream);
begin
  Stream.SaveToFile(Folder + '/' + Name + '.bin');
end;

procedure SaveComponent(const Folder, Name: string; Root: TComponent);
var
  Stream: TMemoryStream;
begin
  Stream := TMemoryStream.Create;
  try
    Stream.WriteComponent(Root);
    Save(Folder, Name, Stream);
  finally
    Stream.Free;
  end;
end;

procedure SaveText(const Folder, Name, Source: string);
var
  Input: TStringStream;
  Stream: TMemoryStream;
begin
  Input := TStringStream.Create(Source);
  Stream := TMemoryStream.Create;
  try
    ObjectTextToBinary(Input, Stream);
    Save(Folder, Name, Stream);
  finally
    Stream.Free;
    Input.Free;
  end;
end;

var
  Folder: string;
  Form: TForm1;
  Kid: TKitchen;
  Item: TItem;
  I: Integer;
  Stream: TMemoryStream;
  Writer: TWriter;
begin
  Folder := ParamStr(1);
  RegisterClasses([TKitchen, TForm1]);

  { Every kind the writer produces for published and defined properties. }
  Form := TForm1.Create(nil);
  Form.Name := 'Form1';
  Form.Small := -5;
  Form.Medium := 1000;
  Form.Large := 100000;
  Form.Huge := -5000000000;
  Form.Ratio := 3.14;
  Form.Title := 'It''s';
  Form.LongText := 'tab'#9'line'#13#10'end';
  Form.Colour := clBlue;
  Form.Colours := [clRed, clBlue];
  Form.Enabled := True;
  Form.Visible := False;
  Form.Font.Name := 'Arial';
  Form.Font.Size := 10;
  Form.Font.Style := [clGreen];
  Item := TItem(Form.Items.Add);
  Item.Caption := 'one';
  Item.Value := 1;
  Item := TItem(Form.Items.Add);
  Item.Caption := 'two/<b>';
  Form.Lines.Add('first');
  Form.Lines.Add('second "quoted"');
  Form.OnClick := @Form.KitchenClick;
  Form.FData := #1#$AB#0#$FF;
  Form.FWide := True;
  Kid := TKitchen.Create(Form);
  Kid.Name := 'Kid';
  Kid.Buddy := Form;
  Kid.Large := 2147483647;
  Kid := TKitchen.Create(Kid);
  Kid.Name := 'Grandchild';
  Kid.Title := 'item';
  SaveComponent(Folder, 'kitchen', Form);

  { Long texts and binary data, which the text form breaks over lines. }
  Form.Free;
  Form := TForm1.Create(nil);
  Form.Name := 'Form2';
  Form.Title := StringOfChar('a', 70);
  Form.LongText := StringOfChar('b', 300);
  SetLength(Form.FData, 40);
  for I := 1 to 40 do
    Form.FData[I] := Chr(I * 5);
  SaveComponent(Folder, 'long', Form);
  Form.Free;

  { Flags, child positions and values that only the text reader writes. }
  SaveText(Folder, 'flags',
    'inherited Form1: TForm1 [2]'#10 +
    '  Left = $FF'#10 +
    '  Right = -129'#10 +
    '  Big = 9000000000'#10 +
    '  Ref = Form1.Kid'#10 +
    '  Ok = false'#10 +
    '  Empty = nil'#10 +
    '  Joined = ''one'' +'#10 +
    '    ''two'''#10 +
    '  Members = [a, b]'#10 +
    '  Nothing = []'#10 +
    '  Wide = ''ab''#20013''c'''#10 +
    '  Mixed = ''a''#13#10''b'''#10 +
    '  Hex = {00FF10}'#10 +
    '  Rows = <'#10 +
    '    item'#10 +
    '      X = 1'#10 +
    '    end'#10 +
    '    item'#10 +
    '    end>'#10 +
    '  Values = (1 ''s'' a)'#10 +
    '  inline Kid: TKid'#10 +
    '  end'#10 +
    '  object T2: TKid [0]'#10 +
    '  end'#10 +
    '  object TNoName'#10 +
    '  end'#10 +
    'end'#10);

  { Values at the edges of their kinds: floats near the ends of their range,
    a negative zero, strings with line breaks of their own and a child
    position of -1. Each must come back as a value of its kind; the floats
    come first, as the designed-form XML reads attributes back first. The
    text reader writes every float as Extended, whatever its suffix. }
  SaveText(Folder, 'values',
    'object Values: TValues'#10 +
    '  NearMax = 1.7976931348623157E308'#10 +
    '  ExtMax = 1.18973149535723176502E4932'#10 +
    '  NegZero = -0.0'#10 +
    '  Denormal = 3.64519953188247460253E-4951'#10 +
    '  One = 1.0'#10 +
    '  LoneLF = ''a''#10''b'''#10 +
    '  LoneCR = #13''b''#13'#10 +
    '  LFCR = ''a''#10#13''b'''#10 +
    '  CRLF = ''a''#13#10''b'''#10 +
    '  WideLF = ''a''#10''b''#20013'#10 +
    '  object Kid: TKid [-1]'#10 +
    '  end'#10 +
    'end'#10);

  { Currency at both ends of its range; the class library has no text form
    for currency, so only the stream is written. }
  Stream := TMemoryStream.Create;
  Writer := TWriter.Create(Stream, 4096);
  Writer.WriteSignature;
  Writer.Driver.BeginProperty('TValues');
  Writer.Driver.BeginProperty('Values');
  Writer.Driver.BeginProperty('Most');
  Writer.WriteCurrency(MaxCurrency);
  Writer.Driver.BeginProperty('Least');
  Writer.WriteCurrency(MinCurrency);
  Writer.WriteListEnd;
  Writer.WriteListEnd;
  Writer.Free;
  SaveBinary(Folder, 'currency', Stream);
  Stream.Free;
end.
