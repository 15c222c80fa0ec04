{ The catalog as the generated catalog units fill it: the service connector
  types and the connectors of the application. A connector added to
  ServiceConnectors is handed to the run time's catalog (rtcatalog), which
  finds it by its identifier from then on and frees it when it ends; the
  types stay with this unit. }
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
  SysUtils, SyncObjs, rtcatalog;

var
  GCatalog: TCatalog = nil;
  GLock: TCriticalSection;

procedure TCatalogConnectors.Notify(Ptr: Pointer; Action: TListNotification);
begin
  inherited Notify(Ptr, Action);
  if (Action = lnAdded) and (Ptr <> nil) then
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
