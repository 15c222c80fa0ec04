{ A small stand-alone application over the run-time framework: it registers
  a few server classes and serves them over HTTP until it is stopped.
    ?cls=hello      a short greeting (not cached)
    ?cls=cached     a generated answer kept in the server cache for an hour
    ?cls=fail       a class whose generation fails
    ?cls=res&rn=N   a resource of the catalog or the resources folder (the
                    run time's server), deflated when the client allows
    ?cls=started    "started" once the application's OnStart has run
    ?cls=rows       the rows of the database's CUSTOMERS table, "ID NAME"
                    a line, through the catalog's default connector
    ?cls=addrow&id=N&name=X   inserts a CUSTOMERS row (values as parameters)
    /<page URL>     the page the URL pattern picks, with its parameters
    ?cls=json&jsonmethod=Echo   answers the posted JSON object
    ?cls=json&jsonmethod=Fail   fails with the posted object's "message"
    ?cls=soap       the SOAP operations Echo (its "text" back as "return")
                    and Fail (a fault with the "text")
    ?cls=upl2       an upload answered in plain text ("DONE:" and its name)
  Every upload passes its application handler first: it names the upload's
  size and file name in the header "X-Upload-Seen", and a form field
  "handover" of "keep" keeps it from being stored.
  Its catalog (bravdemo.Bvr) is made from bravdemo.bvp by the build's
  generators (bvrtool generate), with the scripts of its browser side
  (browser/) written by codegen. }
program bravdemo;

{$mode objfpc}{$H+}

uses
  cmem, cthreads, Classes, SysUtils, fpjson, rtos, rtcatalog, rthttp, rtserver, rtvapp, rthost, rtconnectors,
  rtwebmethod, rtcontent, rtupload;

type
  THelloServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

  TCachedServer = class(THttpServer)
  public
    function GetCacheDuration: Double; override;
    function GetCacheKind: Integer; override;
    procedure BeforeCacheHit(const DocumentName: string); override;
    procedure Generate; override;
  end;

  TFailingServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

  TPageServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

  TStartedServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

  TRowsServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

  TAddRowServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

  { The SOAP entries of the demo's web methods. }
  TDemoStub = class(TUnitStub)
  published
    procedure Echo_(Server: THttpServer);
    procedure Fail_(Server: THttpServer);
  end;

  { The application's start and shut-down handlers. }
  TDemoEvents = class(TObject)
  public
    procedure Started(Sender: TObject);
    procedure BeforeUpload(Upload: TUploadData; Response: THttpResponse; var Proceed: Boolean);
  end;

var
  Generated: LongInt = 0;
  StartedText: string = 'not started';

procedure TDemoEvents.Started(Sender: TObject);
begin
  StartedText := 'started';
  WriteLn('OnStart ran');
  Flush(Output);
end;

{ Every upload shows what it carried in a header; a form field
  "handover=keep" keeps the upload from being stored. }
procedure TDemoEvents.BeforeUpload(Upload: TUploadData; Response: THttpResponse; var Proceed: Boolean);
begin
  Response.SetHeader('X-Upload-Seen', IntToStr(Upload.Content.Size) + ' ' + Upload.Values.Values['BRN$FILE_NAME']);
  if Upload.Values.Values['handover'] = 'keep' then
  begin
    Proceed := False;
    Upload.Success := True;
    Upload.Message := 'kept by the application';
  end;
end;

procedure TStartedServer.Generate;
begin
  Response.ContentType := 'text/plain; charset=utf-8';
  Response.WriteText(StartedText);
end;

procedure THelloServer.Generate;
begin
  Response.ContentType := 'text/plain; charset=utf-8';
  Response.WriteText('Hello from ' + Catalog.Title);
end;

function TCachedServer.GetCacheDuration: Double;
begin
  Result := 1 / 24;
end;

function TCachedServer.GetCacheKind: Integer;
begin
  Result := ckPublic;
end;

{ A cached answer keeps only its bytes: the type is set again. }
procedure TCachedServer.BeforeCacheHit(const DocumentName: string);
begin
  Response.ContentType := 'text/plain; charset=utf-8';
end;

procedure TCachedServer.Generate;
begin
  Response.ContentType := 'text/plain; charset=utf-8';
  Response.WriteText('generated #' + IntToStr(InterLockedIncrement(Generated)));
end;

procedure TFailingServer.Generate;
begin
  raise Exception.Create('The demo class failed on purpose');
end;

procedure TPageServer.Generate;
var
  I: Integer;
  Name: string;
  Found: TStringList;
begin
  { Only the catalog's pages are answered. }
  Found := TStringList.Create;
  try
    if (Request.PageName = '') or not Catalog.MatchPage('/' + Request.Path, Name, Found) then
      raise TUnknownRequestException.Create(UnknownRequestText + Request.GetURL);
  finally
    Found.Free;
  end;
  Response.ContentType := 'text/plain; charset=utf-8';
  Response.WriteText('Page: ' + Request.PageName + #10);
  for I := 0 to Request.ParamCount - 1 do
    Response.WriteText(Request.Params[I].Name + '=' + Request.Params[I].Value + #10);
end;

{ A connection of the application's database, for one request. }
function OpenDatabase: TDatabaseServiceConnection;
begin
  Result := Catalog.DefaultConnector.CreateConnection as TDatabaseServiceConnection;
  try
    Result.Connected := True;
  except
    Result.Free;
    raise;
  end;
end;

procedure TRowsServer.Generate;
var
  Connection: TDatabaseServiceConnection;
  Rows: TAnyDBRecordset;
begin
  Response.ContentType := 'text/plain; charset=utf-8';
  Connection := OpenDatabase;
  try
    Rows := Connection.CreateRecordset('SELECT ID, NAME FROM CUSTOMERS ORDER BY ID', 'rows', False, 0);
    try
      Rows.Open;
      while not Rows.Eof do
      begin
        Response.WriteText(Rows.Fields[0].AsString + ' ' + Rows.Fields[1].AsString + #10);
        Rows.Next;
      end;
    finally
      Rows.Free;
    end;
  finally
    Connection.Free;
  end;
end;

procedure TAddRowServer.Generate;
var
  Connection: TDatabaseServiceConnection;
  Command: TAnyDBRecordset;
begin
  Connection := OpenDatabase;
  try
    Command := Connection.CreateRecordset('INSERT INTO CUSTOMERS (ID, NAME) VALUES (:id, :name)', 'add', True, 0);
    try
      Command.ParamByName('id').AsInteger := StrToInt(Request.GetParam('id'));
      Command.ParamByName('name').AsString := Request.GetParam('name');
      Command.Execute;
    finally
      Command.Free;
    end;
  finally
    Connection.Free;
  end;
  Response.ContentType := 'text/plain; charset=utf-8';
  Response.WriteText('added');
end;

procedure TDemoStub.Echo_(Server: THttpServer);
var
  Text: string;
begin
  Text := '';
  TSoapServer(Server).RequestSerializer.ReadString('text', Text);
  TSoapServer(Server).ResponseSerializer.WriteString('return', Text);
end;

procedure TDemoStub.Fail_(Server: THttpServer);
var
  Text: string;
begin
  Text := '';
  TSoapServer(Server).RequestSerializer.ReadString('text', Text);
  raise Exception.Create(Text);
end;

function EchoJSON(Server: TJSONServer): TJSONObject;
begin
  Result := TJSONObject(Server.JSONRequest.Clone);
end;

function FailJSON(Server: TJSONServer): TJSONObject;
begin
  raise Exception.Create(Server.JSONRequest.Get('message', 'no message'));
end;

function DemoServerOfKind(Kind: Byte): THttpServerClass;
begin
  case Kind of
    rkPage: Result := TPageServer;
  else
    Result := nil;
  end;
end;

var
  Events: TDemoEvents;
begin
  Events := TDemoEvents.Create;
  Vapp.OnStart := @Events.Started;
  Vapp.OnBeforeUploadFinalize := @Events.BeforeUpload;
  RegisterServerClass('upl2', TFileUploadServerV2);
  RegisterServerClass('started', TStartedServer);
  RegisterServerClass('hello', THelloServer);
  RegisterServerClass('cached', TCachedServer);
  RegisterServerClass('fail', TFailingServer);
  RegisterServerClass('rows', TRowsServer);
  RegisterServerClass('addrow', TAddRowServer);
  SetServerClassOfKind(@DemoServerOfKind);
  JSONMethods.RegisterJSONWebMethod('Echo', @EchoJSON);
  JSONMethods.RegisterJSONWebMethod('Fail', @FailJSON);
  StubManager.RegisterUnitStub(TDemoStub.Create('bravdemo'));
  try
    RunStandAloneServer;
  except
    on E: Exception do
    begin
      WriteLn(StdErr, 'bravdemo: ', E.Message);
      ExitCode := 1;
    end;
  end;
  Events.Free;
end.
