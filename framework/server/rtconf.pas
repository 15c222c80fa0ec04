{ The web server's configuration file "httpd.conf" in the configuration
  folder: written at start from the catalog (or copied unchanged from the
  root folder's own "httpd.conf"), then read back for the settings that the
  run time's HTTP host takes (ports, worker threads, certificate and key,
  logs). Entries are a key, the separator "!@~#$" and a value; a written
  line pads the key with blanks to the longest key + 6. }
unit rtconf;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils;

const
  ConfSeparator = '!@~#$';

type
  { What the host takes of a configuration file; empty or 0 when the file
    does not say. }
  TServerSettings = record
    HttpPort, HttpsPort: Integer;
    ThreadsPerChild: Integer;
    CertificateFile, CertificateKeyFile: string;
    ErrorLog, AccessLog: string;
  end;

  TConfigurationInput = record
    RootFolder, ConfigFolder, ApplicationName: string;
    User, Group: string;
    HttpPort, HttpsPort: Integer;
    Debug: Boolean;
  end;

{ A path for a directive: absolute, "/" as separator. }
function ConfPath(const Path, RootFolder: string): string;
{ The generated entries. }
procedure BuildHttpdEntries(const Input: TConfigurationInput; Entries: TStrings);
{ The entries as the file's lines. }
procedure FormatEntries(Entries, Lines: TStrings);
{ The directory block of a folder, as entries. }
procedure AddDirectoryBlock(Entries: TStrings; const Folder, ApplicationName: string);
{ Writes "httpd.conf" (and an empty "Index.htm") into the configuration
  folder; returns the file's path. }
function WriteHttpdConf(const Input: TConfigurationInput): string;
{ The settings of a configuration file's lines. }
function ReadServerSettings(const FileName: string): TServerSettings;

implementation

function ConfPath(const Path, RootFolder: string): string;
begin
  if (Path <> '') and (Path[1] = '/') then
    Result := Path
  else
    Result := IncludeTrailingPathDelimiter(ExpandFileName(RootFolder)) + Path;
  Result := ExcludeTrailingPathDelimiter(ExpandFileName(Result));
  Result := StringReplace(Result, '\', '/', [rfReplaceAll]);
end;

procedure Add(Entries: TStrings; const Key, Value: string);
begin
  Entries.Add(Key + ConfSeparator + Value);
end;

function Quoted(const Text: string): string;
begin
  Result := '"' + Text + '"';
end;

procedure AddDirectoryBlock(Entries: TStrings; const Folder, ApplicationName: string);
begin
  Add(Entries, '<Directory', Quoted(Folder) + '>');
  Add(Entries, '    Options', 'MultiViews');
  Add(Entries, '    AllowOverride', 'None');
  Add(Entries, '    Order', 'allow,deny');
  Add(Entries, '    Allow', 'from all');
  Add(Entries, '    DirectoryIndex', Quoted('_' + ApplicationName + 'Cache/Index.htm'));
  Add(Entries, '    SetHandler', 'isapi-isa');
  Add(Entries, '</Directory>', '');
end;

procedure BuildHttpdEntries(const Input: TConfigurationInput; Entries: TStrings);
var
  Root, Conf, Item: string;
begin
  Root := ConfPath(Input.RootFolder, Input.RootFolder);
  Conf := ConfPath(Input.ConfigFolder, Input.RootFolder);
  Add(Entries, 'User', Input.User);
  Add(Entries, 'Group', Input.Group);
  Add(Entries, 'Listen', IntToStr(Input.HttpPort));
  Add(Entries, 'Listen', IntToStr(Input.HttpsPort));
  Add(Entries, 'ServerRoot', Quoted(Root + '/'));
  Add(Entries, 'DocumentRoot', Quoted(Root + '/'));
  Add(Entries, 'TypesConfig', Quoted(Conf + '/mime.types'));
  Add(Entries, 'ErrorLog', Quoted(Conf + '/error.log'));
  Add(Entries, 'PidFile', Quoted(Conf + '/httpd.pid'));
  Add(Entries, 'LockFile', Quoted(Conf + '/httpd.lock'));
  Add(Entries, 'ScoreBoardFile', 'apache_status');
  Add(Entries, 'CustomLog', Quoted(Conf + '/access.log') + ' combined');
  Add(Entries, 'ServerType', 'standalone');
  Add(Entries, 'AccessFileName', '.htaccess');
  Add(Entries, '<Files', '.htaccess>');
  Add(Entries, '    Order', 'allow,deny');
  Add(Entries, '    Deny', 'from all');
  Add(Entries, '</Files>', '');
  AddDirectoryBlock(Entries, Root, Input.ApplicationName);
  { The HTTPS port is served by the host itself with its own TLS settings
    (no weak ciphers), so no TLS module block is written. }
  Add(Entries, 'Timeout', '300');
  Add(Entries, 'KeepAlive', 'On');
  Add(Entries, 'MaxKeepAliveRequests', '100');
  Add(Entries, 'KeepAliveTimeout', '15');
  Add(Entries, 'MaxRequestsPerChild', '0');
  if Input.Debug then
    Add(Entries, 'ThreadsPerChild', '20')
  else
    Add(Entries, 'ThreadsPerChild', '500');
  Add(Entries, 'MaxClients', '10');
  Add(Entries, 'UseCanonicalName', 'On');
  Add(Entries, 'DefaultType', 'text/plain');
  Add(Entries, 'HostnameLookups', 'Off');
  Add(Entries, 'LogLevel', 'warn');
  Add(Entries, 'LogFormat', '"%h %l %u %t \"%r\" %>s %b \"%{Referer}i\" \"%{User-Agent}i\"" combined');
  Add(Entries, 'LogFormat', '"%h %l %u %t \"%r\" %>s %b" common');
  Add(Entries, 'LogFormat', '"%{Referer}i -> %U" referer');
  Add(Entries, 'LogFormat', '"%{User-agent}i" agent');
  Add(Entries, 'ServerSignature', 'On');
  Add(Entries, 'IndexOptions', 'FancyIndexing');
  Add(Entries, 'AddIconByEncoding', '(CMP,/icons/compressed.gif) x-compress x-gzip');
  Add(Entries, 'ReadmeName', 'README');
  Add(Entries, 'HeaderName', 'HEADER');
  Add(Entries, 'IndexIgnore', '.??* *~ *# HEADER* README* RCS CVS *,v *,t');
  Add(Entries, 'AddEncoding', 'x-compress Z');
  Add(Entries, 'AddEncoding', 'x-gzip gz tgz');
  for Item in ['da .dk', 'nl .nl', 'en .en', 'et .ee', 'fr .fr', 'de .de', 'el .el', 'it .it', 'pt .pt',
    'ltz .lu', 'ca .ca', 'es .es', 'sv .se', 'cz .cz'] do
    Add(Entries, 'AddLanguage', Item);
  Add(Entries, 'LanguagePriority', 'en da nl et fr de el it pt ltz ca es sv');
  Add(Entries, 'BrowserMatch', '"Mozilla/2" nokeepalive');
  Add(Entries, 'BrowserMatch', '"MSIE 4\.0b2;" nokeepalive downgrade-1.0 force-response-1.0');
  Add(Entries, 'BrowserMatch', '"RealPlayer 4\.0" force-response-1.0');
  Add(Entries, 'BrowserMatch', '"Java/1\.0" force-response-1.0');
  Add(Entries, 'BrowserMatch', '"JDK/1\.0" force-response-1.0');
end;

procedure FormatEntries(Entries, Lines: TStrings);
var
  I, At, Width: Integer;
  Entry: string;
begin
  Width := 0;
  for I := 0 to Entries.Count - 1 do
  begin
    At := Pos(ConfSeparator, Entries[I]);
    if (At > 0) and (At - 1 > Width) then
      Width := At - 1;
  end;
  Inc(Width, 6);
  for I := 0 to Entries.Count - 1 do
  begin
    Entry := Entries[I];
    At := Pos(ConfSeparator, Entry);
    if At = 0 then
      Lines.Add(Entry)
    else
      Lines.Add(Copy(Entry, 1, At - 1) + StringOfChar(' ', Width - (At - 1)) +
        Copy(Entry, At + Length(ConfSeparator), MaxInt));
  end;
end;

function WriteHttpdConf(const Input: TConfigurationInput): string;
var
  Entries, Lines: TStringList;
  Own: string;
begin
  ForceDirectories(Input.ConfigFolder);
  with TFileStream.Create(IncludeTrailingPathDelimiter(Input.ConfigFolder) + 'Index.htm', fmCreate) do
    Free;
  Result := IncludeTrailingPathDelimiter(Input.ConfigFolder) + 'httpd.conf';
  Own := IncludeTrailingPathDelimiter(Input.RootFolder) + 'httpd.conf';
  Lines := TStringList.Create;
  Entries := TStringList.Create;
  try
    if FileExists(Own) then
      Lines.LoadFromFile(Own)
    else
    begin
      BuildHttpdEntries(Input, Entries);
      FormatEntries(Entries, Lines);
    end;
    Lines.SaveToFile(Result);
  finally
    Entries.Free;
    Lines.Free;
  end;
end;

{ The first word of a value, without its quotes. }
function FirstWord(const Value: string): string;
var
  Cut: Integer;
begin
  Result := Trim(Value);
  if (Result <> '') and (Result[1] = '"') then
  begin
    Cut := Pos('"', Copy(Result, 2, MaxInt));
    if Cut > 0 then
      Exit(Copy(Result, 2, Cut - 1));
    Exit(Copy(Result, 2, MaxInt));
  end;
  Cut := Pos(' ', Result);
  if Cut > 0 then
    Result := Copy(Result, 1, Cut - 1);
end;

function ReadServerSettings(const FileName: string): TServerSettings;
var
  Lines: TStringList;
  I, Cut, Port, Listens: Integer;
  Line, Key, Value: string;
begin
  Result := Default(TServerSettings);
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(FileName);
    Listens := 0;
    for I := 0 to Lines.Count - 1 do
    begin
      Line := Trim(StringReplace(Lines[I], #9, ' ', [rfReplaceAll]));
      if (Line = '') or (Line[1] = '#') then
        Continue;
      Cut := Pos(' ', Line);
      if Cut = 0 then
        Continue;
      Key := Copy(Line, 1, Cut - 1);
      Value := Trim(Copy(Line, Cut + 1, MaxInt));
      if SameText(Key, 'Listen') then
      begin
        { "Listen 8080" or "Listen 127.0.0.1:8080": the first is the HTTP
          port, the second the HTTPS one. }
        Cut := LastDelimiter(':', Value);
        Port := StrToIntDef(Copy(Value, Cut + 1, MaxInt), 0);
        if (Port > 0) and (Port < 65536) then
        begin
          if Listens = 0 then
            Result.HttpPort := Port
          else if Listens = 1 then
            Result.HttpsPort := Port;
          Inc(Listens);
        end;
      end
      else if SameText(Key, 'ThreadsPerChild') then
        Result.ThreadsPerChild := StrToIntDef(Value, 0)
      else if SameText(Key, 'SSLCertificateFile') then
        Result.CertificateFile := FirstWord(Value)
      else if SameText(Key, 'SSLCertificateKeyFile') then
        Result.CertificateKeyFile := FirstWord(Value)
      else if SameText(Key, 'ErrorLog') then
        Result.ErrorLog := FirstWord(Value)
      else if SameText(Key, 'CustomLog') then
        Result.AccessLog := FirstWord(Value);
    end;
  finally
    Lines.Free;
  end;
end;

end.
