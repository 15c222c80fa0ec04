{ Translations of the application's texts: plain strings, browser constants
  of script modules and string tables of server modules, per language code,
  read once from the language files during the catalog load and only read
  afterwards (no lock). }
unit rtlanguages;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils;

type
  TStringTable = array of string;

  TStringTableHolder = class(TObject)
  public
    Table: TStringTable;
  end;

  TLanguageData = class(TObject)
  private
    FStrings: TStringList;   { key -> index into FStringValues }
    FStringValues: TStringList;
    FConstants: TStringList; { module.constant -> index into FConstantValues }
    FConstantValues: TStringList;
    FTables: TStringList;    { module -> TStringTableHolder }
    procedure Put(Index, Values: TStringList; const Key, Value: string);
  public
    constructor Create;
    destructor Destroy; override;
    procedure SetString(const Key, Value: string);
    procedure SetBrowserConstant(const Module, Constant, Value: string);
    function GetString(const Key: string; out Value: string): Boolean;
    function GetBrowserConstant(const Module, Constant: string; out Value: string): Boolean;
    { The module's table, made with Count empty slots when create is set. }
    function StringTable(const Module: string; Count: Integer; Create_: Boolean): TStringTableHolder;
  end;

  TBrowserConstsModuleInfo = class(TObject)
  public
    ModuleName: string;
    DeclarationOffset: Int32;
    DeclarationLength: Int32;
    ConstantNames: TStringList;
    VariableNames: TStringList;
    constructor Create;
    destructor Destroy; override;
  end;

  TLanguages = class(TObject)
  private
    FLanguages: TStringList;
    FModules: TStringList;
  public
    constructor Create;
    destructor Destroy; override;
    function HasLanguage(const Code: string): Boolean;
    function GetLanguageData(const Code: string; Create_: Boolean): TLanguageData;
    function GetString(const Code, Key: string; out Value: string): Boolean;
    function GetModuleString(const Code, Module, Constant: string; out Value: string): Boolean;
    procedure AddConstsModule(Info: TBrowserConstsModuleInfo);
    function FindConstsModule(const Module: string): TBrowserConstsModuleInfo;
    function FindConstIndex(const Module, Constant: string): Integer;
    { The module's string table in that language; nil when the language or
      the module has none. }
    function GetLocalizedStringTable(const Module, Code: string): TStringTableHolder;
    { Reads every language file (xx_name.txt) of the folder. Main-module
      unit names in browser constants become the application name. }
    procedure LoadLanguageFiles(const Folder, ApplicationName: string; MainModuleUnits: TStrings);
    procedure LoadLanguageFile(const FileName, Code, ApplicationName: string; MainModuleUnits: TStrings);
  end;

{ The registry of server modules' string constants, filled by the
  application's generated modules before the catalog load. }
procedure RegisterConstTable(const Module: string; const Names: array of string);
function ConstTableCount(const Module: string): Integer;

implementation

var
  GConstTables: TStringList = nil; { module -> TStringList of constant names, slot = index }

procedure RegisterConstTable(const Module: string; const Names: array of string);
var
  List: TStringList;
  I: Integer;
begin
  if GConstTables = nil then
  begin
    GConstTables := TStringList.Create;
    GConstTables.CaseSensitive := False;
    GConstTables.OwnsObjects := True;
  end;
  List := TStringList.Create;
  List.CaseSensitive := False;
  for I := 0 to High(Names) do
    List.Add(Names[I]);
  I := GConstTables.IndexOf(Module);
  if I >= 0 then
    GConstTables.Delete(I);
  GConstTables.AddObject(Module, List);
end;

function ConstNames(const Module: string): TStringList;
var
  I: Integer;
begin
  Result := nil;
  if GConstTables = nil then
    Exit;
  I := GConstTables.IndexOf(Module);
  if I >= 0 then
    Result := TStringList(GConstTables.Objects[I]);
end;

function ConstTableCount(const Module: string): Integer;
var
  Names: TStringList;
begin
  Names := ConstNames(Module);
  if Names = nil then
    Result := 0
  else
    Result := Names.Count;
end;

function NewIndex(Sorted: Boolean): TStringList;
begin
  Result := TStringList.Create;
  Result.CaseSensitive := False;
  if Sorted then
  begin
    Result.Sorted := True;
    Result.Duplicates := dupIgnore;
  end;
end;

{ TLanguageData }

constructor TLanguageData.Create;
begin
  inherited Create;
  FStrings := NewIndex(True);
  FStringValues := TStringList.Create;
  FConstants := NewIndex(True);
  FConstantValues := TStringList.Create;
  FTables := NewIndex(False);
  FTables.OwnsObjects := True;
end;

destructor TLanguageData.Destroy;
begin
  FStrings.Free;
  FStringValues.Free;
  FConstants.Free;
  FConstantValues.Free;
  FTables.Free;
  inherited Destroy;
end;

procedure TLanguageData.Put(Index, Values: TStringList; const Key, Value: string);
var
  I: Integer;
begin
  if Index.Find(Key, I) then
    Values[PtrInt(Index.Objects[I])] := Value
  else
    Index.AddObject(Key, TObject(PtrInt(Values.Add(Value))));
end;

procedure TLanguageData.SetString(const Key, Value: string);
begin
  Put(FStrings, FStringValues, Key, Value);
end;

procedure TLanguageData.SetBrowserConstant(const Module, Constant, Value: string);
begin
  Put(FConstants, FConstantValues, Module + '.' + Constant, Value);
end;

function TLanguageData.GetString(const Key: string; out Value: string): Boolean;
var
  I: Integer;
begin
  Result := FStrings.Find(Key, I);
  if Result then
    Value := FStringValues[PtrInt(FStrings.Objects[I])]
  else
    Value := '';
end;

function TLanguageData.GetBrowserConstant(const Module, Constant: string; out Value: string): Boolean;
var
  I: Integer;
begin
  Result := FConstants.Find(Module + '.' + Constant, I);
  if Result then
    Value := FConstantValues[PtrInt(FConstants.Objects[I])]
  else
    Value := '';
end;

function TLanguageData.StringTable(const Module: string; Count: Integer; Create_: Boolean): TStringTableHolder;
var
  I: Integer;
begin
  I := FTables.IndexOf(Module);
  if I >= 0 then
    Exit(TStringTableHolder(FTables.Objects[I]));
  Result := nil;
  if not Create_ then
    Exit;
  Result := TStringTableHolder.Create;
  SetLength(Result.Table, Count);
  FTables.AddObject(Module, Result);
end;

{ TBrowserConstsModuleInfo }

constructor TBrowserConstsModuleInfo.Create;
begin
  inherited Create;
  ConstantNames := TStringList.Create;
  VariableNames := TStringList.Create;
end;

destructor TBrowserConstsModuleInfo.Destroy;
begin
  ConstantNames.Free;
  VariableNames.Free;
  inherited Destroy;
end;

{ TLanguages }

constructor TLanguages.Create;
begin
  inherited Create;
  FLanguages := NewIndex(False);
  FLanguages.OwnsObjects := True;
  FModules := NewIndex(False);
  FModules.OwnsObjects := True;
end;

destructor TLanguages.Destroy;
begin
  FLanguages.Free;
  FModules.Free;
  inherited Destroy;
end;

function TLanguages.GetLanguageData(const Code: string; Create_: Boolean): TLanguageData;
var
  I: Integer;
begin
  I := FLanguages.IndexOf(Code);
  if I >= 0 then
    Exit(TLanguageData(FLanguages.Objects[I]));
  Result := nil;
  if Create_ then
  begin
    Result := TLanguageData.Create;
    FLanguages.AddObject(Code, Result);
  end;
end;

function TLanguages.HasLanguage(const Code: string): Boolean;
begin
  Result := (Code <> '') and (GetLanguageData(Code, False) <> nil);
end;

function TLanguages.GetString(const Code, Key: string; out Value: string): Boolean;
var
  Data: TLanguageData;
begin
  Value := '';
  Data := GetLanguageData(Code, False);
  Result := (Data <> nil) and Data.GetString(Key, Value);
end;

function TLanguages.GetModuleString(const Code, Module, Constant: string; out Value: string): Boolean;
var
  Data: TLanguageData;
begin
  Value := '';
  Data := GetLanguageData(Code, False);
  Result := (Data <> nil) and Data.GetBrowserConstant(Module, Constant, Value);
end;

procedure TLanguages.AddConstsModule(Info: TBrowserConstsModuleInfo);
begin
  FModules.AddObject(Info.ModuleName, Info);
end;

function TLanguages.FindConstsModule(const Module: string): TBrowserConstsModuleInfo;
var
  I: Integer;
begin
  I := FModules.IndexOf(Module);
  if I >= 0 then
    Result := TBrowserConstsModuleInfo(FModules.Objects[I])
  else
    Result := nil;
end;

function TLanguages.FindConstIndex(const Module, Constant: string): Integer;
var
  Names: TStringList;
begin
  Names := ConstNames(Module);
  if Names = nil then
    Result := -1
  else
    Result := Names.IndexOf(Constant);
end;

function TLanguages.GetLocalizedStringTable(const Module, Code: string): TStringTableHolder;
var
  Data: TLanguageData;
begin
  Data := GetLanguageData(Code, False);
  if Data = nil then
    Result := nil
  else
    Result := Data.StringTable(Module, 0, False);
end;

{ The quoted value of a language line: quotes dropped, backquotes become
  double quotes, backslashes doubled, double quotes escaped. False when the
  value is not quoted. }
function UnquoteValue(const Raw: string; out Value: string): Boolean;
var
  Text: string;
begin
  Text := Trim(Raw);
  Result := (Length(Text) > 1) and (Text[1] = '"') and (Text[Length(Text)] = '"');
  if not Result then
    Exit;
  Text := Copy(Text, 2, Length(Text) - 2);
  Text := StringReplace(Text, '`', '"', [rfReplaceAll]);
  Text := StringReplace(Text, '\', '\\', [rfReplaceAll]);
  Value := StringReplace(Text, '"', '\"', [rfReplaceAll]);
end;

procedure TLanguages.LoadLanguageFile(const FileName, Code, ApplicationName: string; MainModuleUnits: TStrings);
var
  Lines: TStringList;
  Data: TLanguageData;
  Line, Key, Value, Rest, Module, Constant: string;
  Kind: Char;
  I, EqualsAt, DotAt, Slot: Integer;
  Holder: TStringTableHolder;
begin
  Data := GetLanguageData(Code, True);
  Lines := TStringList.Create;
  try
    try
      Lines.LoadFromFile(FileName);
    except
      on EStreamError do
        Exit;
    end;
    for I := 0 to Lines.Count - 1 do
    begin
      Line := Lines[I];
      EqualsAt := Pos('=', Line);
      if EqualsAt = 0 then
        Continue;
      Key := Trim(Copy(Line, 1, EqualsAt - 1));
      if Copy(Key, 1, 3) = #$EF#$BB#$BF then
        Delete(Key, 1, 3);
      if not UnquoteValue(Copy(Line, EqualsAt + 1, MaxInt), Value) then
        Continue;
      if (Key <> '') and (Key[1] = '#') then
      begin
        if Length(Key) < 3 then
          Continue;
        Kind := Key[2];
        Rest := Copy(Key, 4, MaxInt);
        DotAt := Pos('.', Rest);
        if DotAt = 0 then
          Continue;
        Module := Copy(Rest, 1, DotAt - 1);
        Constant := Copy(Rest, DotAt + 1, MaxInt);
        if Kind = 's' then
        begin
          Slot := FindConstIndex(Module, Constant);
          if Slot < 0 then
            Continue;
          Holder := Data.StringTable(Module, ConstTableCount(Module), True);
          if Slot < Length(Holder.Table) then
            Holder.Table[Slot] := Value;
        end
        else
        begin
          if (MainModuleUnits <> nil) and (MainModuleUnits.IndexOf(Module) >= 0) then
            Module := ApplicationName;
          Data.SetBrowserConstant(Module, Constant, Value);
        end;
      end
      else
        Data.SetString(Key, Value);
    end;
  finally
    Lines.Free;
  end;
end;

procedure TLanguages.LoadLanguageFiles(const Folder, ApplicationName: string; MainModuleUnits: TStrings);
var
  Search: TSearchRec;
begin
  if FindFirst(IncludeTrailingPathDelimiter(Folder) + '*.txt', faAnyFile, Search) <> 0 then
    Exit;
  try
    repeat
      if (Search.Attr and faDirectory) <> 0 then
        Continue;
      if (Length(Search.Name) > 3) and (Search.Name[3] = '_') then
        LoadLanguageFile(IncludeTrailingPathDelimiter(Folder) + Search.Name, Copy(Search.Name, 1, 2),
          ApplicationName, MainModuleUnits);
    until FindNext(Search) <> 0;
  finally
    FindClose(Search);
  end;
end;

finalization
  FreeAndNil(GConstTables);

end.
