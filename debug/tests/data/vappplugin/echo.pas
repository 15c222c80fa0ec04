{ A plug-in application of the local host built by fpc: answers with the
  path it was called for and the URL server variable. }
library echo;

{$mode objfpc}
{$PACKRECORDS C}

type
  PVappControlBlock = ^TVappControlBlock;
  TGetServerVariable = function(connID: Pointer; name: PChar; buffer: Pointer; size: PQWord): LongInt; cdecl;
  TWriteClient = function(connID: Pointer; buffer: Pointer; bytes: PQWord; reserved: LongWord): LongInt; cdecl;
  TReadClient = function(connID: Pointer; buffer: Pointer; size: PQWord): LongInt; cdecl;
  TServerSupportFunction = function(connID: Pointer; request: LongWord; buffer: Pointer; size: PQWord;
    dataType: Pointer): LongInt; cdecl;
  TVappControlBlock = record
    cbSize: LongWord;
    dwVersion: LongWord;
    ConnID: Pointer;
    dwHttpStatusCode: LongWord;
    lpszLogData: array[0..79] of Char;
    lpszMethod: PChar;
    lpszQueryString: PChar;
    lpszPathInfo: PChar;
    lpszPathTranslated: PChar;
    cbTotalBytes: QWord;
    cbAvailable: QWord;
    lpbData: PByte;
    lpszContentType: PChar;
    GetServerVariable: TGetServerVariable;
    WriteClient: TWriteClient;
    ReadClient: TReadClient;
    ServerSupportFunction: TServerSupportFunction;
  end;

function EntryProc(block: PVappControlBlock): LongWord; cdecl;
var
  text, url, headers: AnsiString;
  size: QWord;
  buffer: array[0..255] of Char;
begin
  size := SizeOf(buffer);
  url := '';
  if block^.GetServerVariable(block^.ConnID, 'URL', @buffer[0], @size) <> 0 then
    SetString(url, PChar(@buffer[0]), size);
  text := 'fpc ' + AnsiString(block^.lpszPathInfo) + ' url=' + url + ' query=' + AnsiString(block^.lpszQueryString);
  headers := 'Content-Type: text/plain';
  size := 0;
  block^.ServerSupportFunction(block^.ConnID, 3, PChar('201 Created'), @size, PChar(headers));
  size := Length(text);
  block^.WriteClient(block^.ConnID, PChar(text), @size, 0);
  Result := 1;
end;

exports
  EntryProc;

end.
