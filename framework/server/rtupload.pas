{ File uploads ("multipart/form-data" POSTs): the parts are read into a
  TUploadData, the application's OnBeforeUploadFinalize may take the upload
  over, and the file is stored into the blob column of a record of a
  catalog table, or (the browser's upload control, ?cls=upl, without a
  column) into the upload folder under a cleaned name. The upload control
  is answered with a script that calls the page back, other uploads with
  plain text. }
unit rtupload;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, SyncObjs, rtlog, rtcatalog, rthttp, rtserver;

type
  TUploadData = class(TObject)
  private
    FValues: TStringList;
    FContent: TMemoryStream;
  public
    Stored: Boolean;
    Success: Boolean;
    Message: string;
    constructor Create;
    destructor Destroy; override;
    property Values: TStringList read FValues;
    property Content: TMemoryStream read FContent;
  end;

  TMultipartPart = record
    Headers: string;
    Content: string;
  end;

  TMultipartParts = array of TMultipartPart;

  { Called with the read upload before it is stored; Proceed starts true. }
  TBeforeUploadFinalizeEvent = procedure(Upload: TUploadData; Response: THttpResponse;
    var Proceed: Boolean) of object;

  { Reads a "multipart/form-data" upload, hands it to the application's
    OnBeforeUploadFinalize and then finalizes it. Failures answer 500. }
  TAbstractUploadServer = class(THttpServer)
  private
    FUpload: TUploadData;
    FStoredFiles, FFailedFiles: TStringList;
    FLock: TCriticalSection;
  protected
    procedure ReadUpload; virtual;
    { Takes one part of the body. }
    procedure ReadPart(const Headers, Content: string); virtual;
    { Into the blob column of the record the form's fields name; the name
      of "BRN$FILENAME" goes to the stored or the failed list. }
    function StoreUpload: Boolean;
    function StoreIntoRecord: Boolean;
    { OnBeforeUploadFinalize under the server's lock; its Proceed flag
      (true when no handler is assigned). }
    function BeforeFinalize: Boolean;
    procedure Finalize; virtual;
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    destructor Destroy; override;
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
    property Upload: TUploadData read FUpload;
    property StoredFiles: TStringList read FStoredFiles;
    property FailedFiles: TStringList read FFailedFiles;
  end;

  { Answers in plain text: an empty line, then "DONE:" and the file name
    once the upload is stored; a failure answers 500 with its message. The
    file part is the one named "BRN$UPLOADCONTENT"; its name comes from the
    form's "filename" field. }
  TFileUploadServerV2 = class(TAbstractUploadServer)
  protected
    procedure Finalize; override;
  public
    procedure Generate; override;
  end;

  { ?cls=upl&cbf=Callback&upid=Number: the answer is a script that calls
    the page back with the upload's id and its result. }
  TFileUploaderServer = class(TFileUploadServerV2)
  private
    FSavedFile: string;
  protected
    procedure ReadPart(const Headers, Content: string); override;
    function SaveToUploadFolder: Boolean;
    procedure Finalize; override;
  public
    function PreCheck: Boolean; override;
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
    { The path of the file saved into the upload folder; '' when none. }
    property SavedFile: string read FSavedFile;
  end;

  { ?cls=uplS3: reads the upload and hands it to OnBeforeUploadFinalize,
    whose handler sends it on; nothing is stored here. }
  TFileUploadServerS3 = class(TFileUploadServerV2)
  protected
    procedure Finalize; override;
  end;

{ The parts of a multipart body between the boundaries ("--" + the
  content type's boundary): each part's header lines and its content
  without the CR LF that precedes the next boundary. A part without its
  empty line, and anything after the last boundary found, is dropped; a
  body without a closing boundary gives the parts that were closed. }
function SplitMultipart(const Body, Boundary: string): TMultipartParts;
{ The boundary parameter of a Content-Type value, without quotes. }
function BoundaryOf(const ContentType: string): string;
{ The value of name="..." (or filename="...") in a part's headers. }
function HeaderParameter(const Headers, Name: string): string;
{ The last path component of a file name with the characters outside
  letters, digits, ".", "-", "_" and blanks turned into "_" and leading
  dots removed; "upload" when nothing is left. }
function CleanFileName(const Name: string): string;
{ True for a script identifier path (letters, digits, "_", "$", "."; not
  starting with a digit or "."). }
function IsCallbackName(const Name: string): Boolean;
{ The folder that uploads without a column go to. }
function UploadFolder: string;

implementation

uses
  rtapi, rtvapp, rtconnectors, rtdatabase, rtwebmethod, rtcontrols, rtcontrolsstd, rtpage;

const
  NoUploaderText = 'The upload names no uploader of a served form';

{ An upload is stored only where an uploader control of a served form
  sends it: the form ("BRN$FORM_NAME") must be a form of the catalog with
  an uploader named "BRN$CTRL_NAME", whose column is "BRN$FIELD_NAME" (none
  for the upload folder) and whose form's table is "BRN$TABLE_NAME" when it
  has a column. Raises otherwise. }
procedure CheckUploader(Values: TStrings);
var
  Template: TWebDocument;
  Control: TWebControl;
  Data: TWebDocumentData;
begin
  Data := Catalog.FindDocument(Values.Values['BRN$FORM_NAME']);
  if (Data = nil) or (Data is TReportData) or (Values.Values['BRN$CTRL_NAME'] = '') then
    raise Exception.Create(NoUploaderText);
  Template := CatalogDocumentTemplate(Data.Name);
  if Template = nil then
    raise Exception.Create(NoUploaderText);
  Control := Template.GetControlByName(Values.Values['BRN$CTRL_NAME']);
  if not (Control is FileUploader) or not SameText(Control.DataField, Values.Values['BRN$FIELD_NAME']) then
    raise Exception.Create(NoUploaderText);
  if (Control.DataField <> '') and not SameText(Template.DataSource, Values.Values['BRN$TABLE_NAME']) then
    raise Exception.Create(NoUploaderText);
end;

{ TUploadData }

constructor TUploadData.Create;
begin
  inherited Create;
  FValues := TStringList.Create;
  FContent := TMemoryStream.Create;
  Success := True;
end;

destructor TUploadData.Destroy;
begin
  FValues.Free;
  FContent.Free;
  inherited Destroy;
end;

function BoundaryOf(const ContentType: string): string;
var
  At: Integer;
begin
  Result := '';
  At := Pos('boundary=', LowerCase(ContentType));
  if At = 0 then
    Exit;
  Result := Copy(ContentType, At + Length('boundary='), MaxInt);
  At := Pos(';', Result);
  if At > 0 then
    Result := Copy(Result, 1, At - 1);
  Result := Trim(Result);
  if (Length(Result) >= 2) and (Result[1] = '"') and (Result[Length(Result)] = '"') then
    Result := Copy(Result, 2, Length(Result) - 2);
end;

function SplitMultipart(const Body, Boundary: string): TMultipartParts;
var
  Marker: string;
  Start, Next, HeaderEnd, Count: SizeInt;
  Part: string;
begin
  Result := nil;
  Count := 0;
  if (Boundary = '') or (Length(Boundary) > 200) then
    Exit;
  Marker := '--' + Boundary;
  Start := Pos(Marker, Body);
  while Start > 0 do
  begin
    Start := Start + Length(Marker);
    { "--" after a boundary closes the body. }
    if Copy(Body, Start, 2) = '--' then
      Break;
    Next := Pos(Marker, Body, Start);
    if Next = 0 then
      Break;
    Part := Copy(Body, Start, Next - Start);
    Start := Next;
    { The line end after the boundary, then headers up to an empty line. }
    if Copy(Part, 1, 2) <> #13#10 then
      Continue;
    Delete(Part, 1, 2);
    HeaderEnd := Pos(#13#10#13#10, Part);
    if (HeaderEnd = 0) and (Copy(Part, 1, 2) = #13#10) then
      HeaderEnd := -1;
    if HeaderEnd = 0 then
      Continue;
    SetLength(Result, Count + 1);
    if HeaderEnd < 0 then
    begin
      Result[Count].Headers := '';
      Result[Count].Content := Copy(Part, 3, MaxInt);
    end
    else
    begin
      Result[Count].Headers := Copy(Part, 1, HeaderEnd + 1);
      Result[Count].Content := Copy(Part, HeaderEnd + 4, MaxInt);
    end;
    if Copy(Result[Count].Content, Length(Result[Count].Content) - 1, 2) = #13#10 then
      SetLength(Result[Count].Content, Length(Result[Count].Content) - 2);
    Inc(Count);
  end;
end;

function HeaderParameter(const Headers, Name: string): string;
var
  Lower: string;
  At, Stop: SizeInt;
begin
  Result := '';
  Lower := LowerCase(Headers);
  At := 0;
  repeat
    At := Pos(LowerCase(Name) + '="', Lower, At + 1);
    { name=" must not be the tail of filename=". }
  until (At = 0) or (At = 1) or not (Lower[At - 1] in ['a'..'z']);
  if At = 0 then
    Exit;
  At := At + Length(Name) + 2;
  Stop := Pos('"', Headers, At);
  if Stop = 0 then
    Exit;
  Result := Copy(Headers, At, Stop - At);
end;

function CleanFileName(const Name: string): string;
var
  I: Integer;
begin
  Result := Name;
  I := LastDelimiter('/\', Result);
  if I > 0 then
    Result := Copy(Result, I + 1, MaxInt);
  for I := 1 to Length(Result) do
    if not (Result[I] in ['A'..'Z', 'a'..'z', '0'..'9', '.', '-', '_', ' ']) then
      Result[I] := '_';
  Result := Trim(Result);
  while (Result <> '') and (Result[1] = '.') do
    Delete(Result, 1, 1);
  if Length(Result) > 200 then
    Result := Copy(Result, Length(Result) - 199, 200);
  if Result = '' then
    Result := 'upload';
end;

function IsCallbackName(const Name: string): Boolean;
var
  I: Integer;
begin
  Result := (Name <> '') and (Length(Name) <= 200) and not (Name[1] in ['0'..'9', '.']);
  if Result then
    for I := 1 to Length(Name) do
      if not (Name[I] in ['A'..'Z', 'a'..'z', '0'..'9', '_', '$', '.']) then
        Exit(False);
end;

function IsNumber(const Text: string): Boolean;
var
  I: Integer;
begin
  Result := (Text <> '') and (Length(Text) <= 18);
  if Result then
    for I := 1 to Length(Text) do
      if not (Text[I] in ['0'..'9']) then
        Exit(False);
end;

function UploadFolder: string;
begin
  Result := IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + '_' + CatalogApplicationName + 'Uploads';
end;

{ TAbstractUploadServer }

constructor TAbstractUploadServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
begin
  inherited Create(ARequest, AResponse);
  FUpload := TUploadData.Create;
  FStoredFiles := TStringList.Create;
  FFailedFiles := TStringList.Create;
  FLock := TCriticalSection.Create;
end;

destructor TAbstractUploadServer.Destroy;
begin
  FLock.Free;
  FFailedFiles.Free;
  FStoredFiles.Free;
  FUpload.Free;
  inherited Destroy;
end;

procedure TAbstractUploadServer.ReadUpload;
var
  Parts: TMultipartParts;
  I: Integer;
begin
  Parts := SplitMultipart(Request.GetBodyText, BoundaryOf(Request.GetContentType));
  for I := 0 to High(Parts) do
    ReadPart(Parts[I].Headers, Parts[I].Content);
end;

procedure TAbstractUploadServer.ReadPart(const Headers, Content: string);
var
  Name: string;
  Lines: TStringList;
begin
  Name := Trim(HeaderParameter(Headers, 'name'));
  if SameText(Name, 'BRN$UPLOADCONTENT') then
  begin
    FUpload.Content.Clear;
    if Content <> '' then
      FUpload.Content.WriteBuffer(Content[1], Length(Content));
    FUpload.Content.Position := 0;
  end
  else if Name <> '' then
  begin
    if SameText(Name, 'filename') then
      Name := 'BRN$FILE_NAME';
    Lines := TStringList.Create;
    try
      Lines.Text := Content;
      FUpload.Values.Values[Name] := Trim(Lines.Text);
    finally
      Lines.Free;
    end;
  end;
end;

function TAbstractUploadServer.BeforeFinalize: Boolean;
var
  Event: TBeforeUploadFinalizeEvent;
begin
  Result := True;
  Event := Vapp.OnBeforeUploadFinalize;
  if not Assigned(Event) then
    Exit;
  FLock.Enter;
  try
    Event(FUpload, Response, Result);
  finally
    FLock.Leave;
  end;
end;

procedure TAbstractUploadServer.Finalize;
begin
end;

procedure TAbstractUploadServer.Generate;
begin
  ReadUpload;
  if BeforeFinalize then
    Finalize;
end;

procedure TAbstractUploadServer.HandleError(E: Exception);
begin
  Response.SetStatus(500);
end;

{ TFileUploadServerV2 }

procedure TFileUploadServerV2.Generate;
begin
  Response.SetStatus(200);
  Response.ContentType := 'text/plain';
  Response.WriteLine('');
  try
    inherited Generate;
  except
    on E: Exception do
    begin
      Response.SetStatus(500);
      Response.WriteLine(E.Message);
      raise;
    end;
  end;
end;

procedure TFileUploadServerV2.Finalize;
begin
  try
    FUpload.Stored := StoreUpload;
  except
    on E: Exception do
    begin
      Log('  |_UPLOAD: ' + E.Message);
      FUpload.Stored := False;
    end;
  end;
  Response.WriteText('DONE:' + FUpload.Values.Values['BRN$FILE_NAME']);
  Response.ContentType := 'text/plain';
end;

{ TFileUploadServerS3 }

procedure TFileUploadServerS3.Finalize;
begin
end;

{ TFileUploaderServer }

function TFileUploaderServer.PreCheck: Boolean;
begin
  Result := True;
end;

procedure TFileUploaderServer.ReadPart(const Headers, Content: string);
var
  Name, FileName: string;
begin
  Name := Trim(HeaderParameter(Headers, 'name'));
  if Pos('BRN$UPLOADCONTENT', Name) > 0 then
  begin
    FileName := CleanFileName(Trim(HeaderParameter(Headers, 'filename')));
    FUpload.Values.Values['filename'] := FileName;
    FUpload.Values.Values['BRN$FILE_NAME'] := FileName;
    FUpload.Content.Clear;
    if Content <> '' then
      FUpload.Content.WriteBuffer(Content[1], Length(Content));
    FUpload.Content.Position := 0;
  end
  else if Name <> '' then
  begin
    if SameText(Name, 'filename') then
      Name := 'BRN$FILE_NAME';
    FUpload.Values.Values[Name] := Trim(Content);
  end;
end;

{ The record's file blob with the upload as its file, under the upload's
  cleaned name (in file mode written into the column's folder, never over
  another record's file); Value gets its new stored form. }
procedure PrepareFileBlob(Upload: TUploadData; Field: TDBFieldInfo; OldValue, Value: TMemoryStream);
var
  Old, New: TDBFileBlob;
begin
  OldValue.Position := 0;
  Old := TDBFileBlob.Create(OldValue, True, True, Field);
  New := TDBFileBlob.Create(Value, False, False, Field);
  try
    Upload.Content.Position := 0;
    New.LoadFromFile(CleanFileName(Upload.Values.Values['BRN$FILE_NAME']), Upload.Content);
    if not New.Save(Old) then
      raise Exception.Create('The file of "' + Field.Name + '" cannot be stored');
  finally
    New.Free;
    Old.Free;
  end;
end;

{ The record must be one of a table of the catalog, the column and the key
  column its fields (the key column one of its key fields); names enter the
  statements quoted, values as parameters. True when the update changed
  the record. }
function TAbstractUploadServer.StoreIntoRecord: Boolean;
var
  Table: TDBTableInfo;
  Field, KeyField: TDBFieldInfo;
  Connector: TDatabaseServiceConnector;
  Connection: TDatabaseServiceConnection;
  Rows: TAnyDBRecordset;
  KeyValue, Where: string;
  Found: Boolean;
  OldValue, Value: TMemoryStream;

begin
  Result := False;
  if FUpload.Content.Size = 0 then
    Exit;
  CheckUploader(FUpload.Values);
  Table := Catalog.FindTable(FUpload.Values.Values['BRN$TABLE_NAME']);
  if Table = nil then
    Table := Catalog.FindTable(FUpload.Values.Values['BRN$TABLE_NAME'], True);
  if Table = nil then
    raise Exception.Create('Unknown upload table "' + FUpload.Values.Values['BRN$TABLE_NAME'] + '"');
  Field := Table.FindFieldByAnyName(FUpload.Values.Values['BRN$FIELD_NAME']);
  KeyField := Table.FindFieldByAnyName(FUpload.Values.Values['BRN$KEY_FIELD_NAME']);
  { Only blob columns (17 to 24: blobs and file blobs) take files. }
  if (Field = nil) or (KeyField = nil) or not KeyField.IsKeyField or Field.IsKeyField or (Field.DataType < 17) or
    (Field.DataType > 24) then
    raise Exception.Create('Unknown upload column of "' + Table.Name + '"');
  if not (Catalog.DefaultConnector is TDatabaseServiceConnector) then
    raise Exception.Create('No database for "' + Table.Name + '"');
  Connector := TDatabaseServiceConnector(Catalog.DefaultConnector);
  KeyValue := FUpload.Values.Values['BRN$KEY_FIELD_VALUE'];
  Where := ' WHERE ' + Connector.QuoteIdentifier(KeyField.SQLName) + ' = :KV';
  Connection := Connector.CreateConnection as TDatabaseServiceConnection;
  OldValue := TMemoryStream.Create;
  Value := TMemoryStream.Create;
  try
    Connection.Connected := True;
    Rows := Connection.CreateRecordset('SELECT ' + Connector.QuoteIdentifier(KeyField.SQLName) + ', ' +
      Connector.QuoteIdentifier(Field.SQLName) + ' FROM ' + Connector.QuoteIdentifier(Table.SQLName) + Where,
      'uploadcheck', False, 0);
    try
      Rows.ParamByName('KV').AsString := KeyValue;
      Rows.Open;
      Found := not Rows.Eof;
      if Found and not Rows.Fields[1].IsNull then
        Rows.Fields[1].SaveToStream(OldValue);
    finally
      Rows.Free;
    end;
    if not Found then
      raise Exception.Create('No record of "' + Table.Name + '" to upload into');
    if IsFileBlobType(Field.DataType) then
      PrepareFileBlob(FUpload, Field, OldValue, Value)
    else
      Value.CopyFrom(FUpload.Content, 0);
    Rows := Connection.CreateRecordset('UPDATE ' + Connector.QuoteIdentifier(Table.SQLName) + ' SET ' +
      Connector.QuoteIdentifier(Field.SQLName) + ' = :V' + Where, 'upload', True, 0);
    try
      Value.Position := 0;
      Rows.ParamByName('V').LoadFromStream(Value);
      Rows.ParamByName('KV').AsString := KeyValue;
      Rows.Execute;
    finally
      Rows.Free;
    end;
    Result := True;
  finally
    Connection.Free;
    Value.Free;
    OldValue.Free;
  end;
end;

function TAbstractUploadServer.StoreUpload: Boolean;
begin
  Result := False;
  try
    Result := StoreIntoRecord;
  finally
    if Result then
      FStoredFiles.Add(FUpload.Values.Values['BRN$FILENAME'])
    else
      FFailedFiles.Add(FUpload.Values.Values['BRN$FILENAME']);
  end;
end;

{ Saved through the run time's save path, so that a file under its final
  name is always whole; a name that is taken is kept, and the upload gets
  "(1)", "(2)", ... before its extension. }
function TFileUploaderServer.SaveToUploadFolder: Boolean;
var
  Folder, Name, Path: string;
  Attempt, Code: Integer;
begin
  Result := False;
  CheckUploader(FUpload.Values);
  Folder := UploadFolder;
  ForceDirectories(Folder);
  Name := CleanFileName(FUpload.Values.Values['BRN$FILE_NAME']);
  for Attempt := 0 to 999 do
  begin
    if Attempt = 0 then
      Path := IncludeTrailingPathDelimiter(Folder) + Name
    else
      Path := IncludeTrailingPathDelimiter(Folder) + ChangeFileExt(Name, '') + '(' + IntToStr(Attempt) + ')' +
        ExtractFileExt(Name);
    Code := brv_file_save(PChar(Path), Length(Path), FUpload.Content.Memory, FUpload.Content.Size, 1, &600);
    if Code = BRV_OK then
    begin
      FSavedFile := Path;
      Exit(True);
    end;
    if Code <> 1 then
    begin
      Log('  |_UPLOAD: ' + LastRuntimeError);
      Exit;
    end;
  end;
end;

{ Without a column the file goes into the upload folder; else into the
  record's column. A failure is the callback's message. }
procedure TFileUploaderServer.Finalize;
begin
  try
    if FUpload.Values.Values['BRN$FIELD_NAME'] = '' then
      FUpload.Stored := SaveToUploadFolder
    else
      FUpload.Stored := StoreUpload;
  except
    on E: Exception do
    begin
      Log('  |_UPLOAD: ' + E.Message);
      FUpload.Stored := False;
      FUpload.Message := E.Message;
    end;
  end;
  if not FUpload.Stored then
    FUpload.Success := False;
end;

procedure TFileUploaderServer.Generate;
var
  Callback, UploadId: string;
begin
  Callback := Request.GetParam('cbf');
  UploadId := Request.GetParam('upid');
  { Both go into the script: only a name and a number are taken. }
  if not IsCallbackName(Callback) or not IsNumber(UploadId) then
  begin
    Response.SetStatus(400);
    Response.ContentType := 'text/plain';
    Response.WriteLine('The upload callback must be a script name and its id a number');
    Exit;
  end;
  Response.ContentType := 'text/html';
  Response.WriteLine('<script language="javascript" type="text/javascript">');
  try
    ReadUpload;
    { A handler that keeps the upload to itself leaves the result it set. }
    if BeforeFinalize then
    begin
      if FUpload.Content.Size = 0 then
      begin
        FUpload.Success := False;
        FUpload.Message := 'No file was uploaded';
      end
      else
        Finalize;
    end;
  except
    on E: Exception do
    begin
      Log('  |_UPLOAD: ' + E.Message);
      FUpload.Success := False;
      FUpload.Message := E.Message;
    end;
  end;
  Response.WriteLine('window.top.window.' + Callback + '("' + UploadId + '",' +
    LowerCase(BoolToStr(FUpload.Success, True)) + ',"' + JSONEscape(FUpload.Message) + '");');
  Response.WriteLine('</script>');
end;

procedure TFileUploaderServer.HandleError(E: Exception);
var
  Callback, UploadId: string;
begin
  Callback := Request.GetParam('cbf');
  UploadId := Request.GetParam('upid');
  Response.ContentType := 'text/html';
  Response.WriteLine('<script language="javascript" type="text/javascript">');
  if IsCallbackName(Callback) and IsNumber(UploadId) then
    Response.WriteLine('window.top.window.' + Callback + '("' + UploadId + '",false,"' + JSONEscape(E.Message) +
      '");');
  Response.WriteLine('</script>');
end;

initialization
  RegisterKindServer(rkUpload, TFileUploaderServer);
  RegisterKindServer(rkUploadS3, TFileUploadServerS3);

end.
