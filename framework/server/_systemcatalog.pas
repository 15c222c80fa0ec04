{ The catalog as the generated catalog units fill it: the service connector
  types and the connectors of the application. A connector added to
  ServiceConnectors is handed to the run time's catalog (rtcatalog), which
  finds it by its identifier from then on and frees it when it ends; the
  types stay with this unit. The generated units never hold a password: a
  database connector's comes from the application's settings file (section
  "Connector:" + its identifier, key "Password"), taken only when no one but
  the file's owner may read it. }
unit _SystemCatalog;

{$mode objfpc}{$H+}

interface

uses
  Classes, rtconnectors;

type
  TCatalogConnectors = class(TList)
  protected
    procedure Notify(Ptr: Pointer; Action: TListNotification); override;
  end;

  TCatalog = class(TObject)
  private
    FServiceConnectorTypes: TList;
    FServiceConnectors: TCatalogConnectors;
  public
    constructor Create;
    destructor Destroy; override;
    property ServiceConnectorTypes: TList read FServiceConnectorTypes;
    property ServiceConnectors: TCatalogConnectors read FServiceConnectors;
  end;

function Catalog: TCatalog;

implementation

uses
  SysUtils, SyncObjs, IniFiles, BaseUnix, rtlog, rtcatalog;

var
  GCatalog: TCatalog = nil;
  GLock: TCriticalSection;

procedure ReadConnectorPassword(Connector: TDatabaseServiceConnector);
var
  Ini: TIniFile;
  FileName, Password: string;
  Info: Stat;
begin
  FileName := rtcatalog.Catalog.GetRootDirectory + PathDelim + CatalogApplicationName + '.ini';
  if not FileExists(FileName) then
    Exit;
  Ini := TIniFile.Create(FileName);
  try
    Password := Ini.ReadString('Connector:' + Connector.ConnectorID, 'Password', '');
  finally
    Ini.Free;
  end;
  if Password = '' then
    Exit;
  if (fpStat(FileName, Info) <> 0) or ((Info.st_mode and &077) <> 0) then
    Log('The password of connector ' + Connector.ConnectorID + ' in ' + FileName +
      ' is ignored: the file may be read by other users (make it readable by its owner only)')
  else
    Connector.DBPassword := Password;
end;

procedure TCatalogConnectors.Notify(Ptr: Pointer; Action: TListNotification);
begin
  inherited Notify(Ptr, Action);
  if (Action <> lnAdded) or (Ptr = nil) then
    Exit;
  if TObject(Ptr) is TDatabaseServiceConnector then
    ReadConnectorPassword(TDatabaseServiceConnector(Ptr));
  rtcatalog.Catalog.AddConnector(TServiceConnector(Ptr));
end;

constructor TCatalog.Create;
begin
  inherited Create;
  FServiceConnectorTypes := TList.Create;
  FServiceConnectors := TCatalogConnectors.Create;
end;

destructor TCatalog.Destroy;
var
  I: Integer;
begin
  { The connectors belong to the run time's catalog. }
  FServiceConnectors.Free;
  for I := 0 to FServiceConnectorTypes.Count - 1 do
    TObject(FServiceConnectorTypes[I]).Free;
  FServiceConnectorTypes.Free;
  inherited Destroy;
end;

function Catalog: TCatalog;
begin
  Result := GCatalog;
  if Result <> nil then
    Exit;
  GLock.Enter;
  try
    if GCatalog = nil then
      GCatalog := TCatalog.Create;
    Result := GCatalog;
  finally
    GLock.Leave;
  end;
end;

initialization
  GLock := TCriticalSection.Create;

finalization
  FreeAndNil(GCatalog);
  GLock.Free;

end.
