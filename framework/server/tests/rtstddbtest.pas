{ Combo box lookups on an embedded Firebird database made with isql-fb from
  tests/data/orders.sql, through the catalog of tests/data/orders.json:
  the row limit, every row, and a missing data source (list empty, page
  written, a log line); repeaters over the same tables (their row limit, a
  checked filter, a filter that is not a condition left out). Usage: rtstddbtest <scratch> <engine folder>
  <orders.sql> <orders.Bvr>. Exit code 0 when every check holds. }
program rtstddbtest;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtdbfixture, ctypes, rtapi, rtos, rtcatalog, rtconnectors, rtdatabase, rtconnectorsibo, rtcontrols,
  rtcontrolsstd, rtstddata;

var
  Failures: Integer = 0;
  Checks: Integer = 0;
  Scratch, EngineFolder, OrdersSQL, OrdersCatalog, Database: string;
  Logged: TStringList;

procedure Fail(const Text: string);
begin
  WriteLn(StdErr, 'rtstddbtest: ', Text);
  Halt(2);
end;

procedure Check(Condition: Boolean; const What: string);
begin
  Inc(Checks);
  if not Condition then
  begin
    Inc(Failures);
    WriteLn('FAILED: ', What);
  end;
end;

procedure MakeDatabase;
begin
  try
    Database := MakeOrdersDatabase(Scratch, OrdersSQL);
  except
    on E: Exception do
      Fail(E.Message);
  end;
end;

procedure CaptureLog(const Text: string);
begin
  Logged.Add(Text);
end;

function Count(const Part, Text: string): Integer;
var
  P: Integer;
begin
  Result := 0;
  P := Pos(Part, Text);
  while P > 0 do
  begin
    Inc(Result);
    P := Pos(Part, Text, P + Length(Part));
  end;
end;

procedure CaseLookups;
type
  TLookupCase = record
    Source: string;
    MaxRecords, Items: Integer;
    Logs: Boolean;
  end;
const
  Cases: array[0..3] of TLookupCase = ((Source: 'Orders'; MaxRecords: 10; Items: 10; Logs: False),
    (Source: 'Orders'; MaxRecords: -1; Items: 45; Logs: False), (Source: 'Orders'; MaxRecords: 50; Items: 45; Logs: False),
    (Source: 'Missing'; MaxRecords: 50; Items: 0; Logs: True));
var
  I: Integer;
  T, D: TWebDocument;
  Canvas: THTMLCanvas;
  Html: string;
begin
  for I := 0 to High(Cases) do
  begin
    Logged.Clear;
    T := TWebDocument.CreateDocument('LookupForm', 'LookupForm.xml', 'JavaScript');
    D := TWebDocument.CreateDocument('LookupForm', 'LookupForm.xml', 'JavaScript');
    Canvas := THTMLCanvas.Create;
    try
      Check(T.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="LookupForm" brn:class="TF" ' +
        'Width="100000" Height="100000"><brn:object brn:name="C" brn:class="ComboBox" LookupDataSource="''' +
        Cases[I].Source + '''" LookupDataField="''ID''" LookupTextField="''REGION''" LookupMaxRecords="' +
        IntToStr(Cases[I].MaxRecords) + '"><brn:object brn:name="L" brn:class="PopupListbox"/></brn:object>' +
        '</brn:object>') = '', 'template reads');
      D.LoadFromTemplate(T, nil);
      D.Render(Canvas);
      Html := Canvas.Text;
      Check(Count('<li ', Html) = Cases[I].Items, 'lookup case ' + IntToStr(I) + ': ' + IntToStr(Count('<li ', Html)) +
        ' items');
      Check(Pos('</ul>', Html) > 0, 'lookup case ' + IntToStr(I) + ': page written');
      Check((Logged.Count > 0) = Cases[I].Logs, 'lookup case ' + IntToStr(I) + ': log "' + Logged.Text + '"');
      if Cases[I].Items > 0 then
        Check(Pos('itemvalue="1">', Html) > 0, 'lookup case ' + IntToStr(I) + ': the first order''s value');
    finally
      Canvas.Free;
      D.Free;
      T.Free;
    end;
  end;
end;

procedure CaseRepeaters;
type
  TRepeatCase = record
    Source, Filter: string;
    MaxRepeats, Rows: Integer;
    Shows: string;
  end;
const
  Cases: array[0..3] of TRepeatCase = (
    (Source: 'Orders'; Filter: ''; MaxRepeats: 3; Rows: 3; Shows: ''),
    (Source: 'Orders'; Filter: ''; MaxRepeats: -1; Rows: 45; Shows: ''),
    (Source: 'Customers'; Filter: 'Name = ''O''''Brien'''; MaxRepeats: 0; Rows: 1; Shows: '>O&#39;Brien</div>'),
    { A filter that is not a condition over the columns is left out. }
    (Source: 'Orders'; Filter: '1=1; DELETE FROM ORDERS'; MaxRepeats: 0; Rows: 45; Shows: ''));
var
  I: Integer;
  T, D: TWebDocument;
  Canvas: THTMLCanvas;
  Html: string;
begin
  for I := 0 to High(Cases) do
  begin
    T := TWebDocument.CreateDocument('RepeatForm', 'RepeatForm.xml', 'JavaScript');
    D := TWebDocument.CreateDocument('RepeatForm', 'RepeatForm.xml', 'JavaScript');
    Canvas := THTMLCanvas.Create;
    try
      Check(T.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="RepeatForm" brn:class="TF" ' +
        'Width="100000" Height="100000"><brn:object brn:name="Detail" brn:class="Band" Width="100000" Height="10000">' +
        '<brn:object brn:name="R" brn:class="Repeater" Width="50000" Height="5000" DataSource="''' + Cases[I].Source +
        '''" MaxRepeats="' + IntToStr(Cases[I].MaxRepeats) + '"><brn:object brn:name="L" brn:class="TextLabel" ' +
        'DataField="''NAME''" Width="50000" Height="5000"/></brn:object></brn:object></brn:object>') = '',
        'repeater template reads');
      D.LoadFromTemplate(T, nil);
      (D.FindControl('R') as Repeater).DataSource := Cases[I].Source;
      (D.FindControl('R') as Repeater).SQLFilter := Cases[I].Filter;
      D.Render(Canvas);
      Html := Canvas.Text;
      Check(Count('position:relative;width:189px', Html) = Cases[I].Rows, 'repeat case ' + IntToStr(I) + ': ' +
        IntToStr(Count('position:relative;width:189px', Html)) + ' rows');
      if Cases[I].Shows <> '' then
        Check(Pos(Cases[I].Shows, Html) > 0, 'repeat case ' + IntToStr(I) + ': ' + Cases[I].Shows + ' in ' + Html);
    finally
      Canvas.Free;
      D.Free;
      T.Free;
    end;
  end;
end;

var
  Error: string;
begin
  if ParamCount < 4 then
    Fail('usage: rtstddbtest <scratch> <engine folder> <orders.sql> <orders.Bvr>');
  Scratch := ExpandFileName(ParamStr(1));
  EngineFolder := ParamStr(2);
  OrdersSQL := ExpandFileName(ParamStr(3));
  OrdersCatalog := ParamStr(4);
  ForceDirectories(Scratch);
  if brv_db_use_engine_folders(PChar(EngineFolder + '/root'), Length(EngineFolder) + 5,
    PChar(EngineFolder + '/lock'), Length(EngineFolder) + 5, PChar(EngineFolder + '/tmp'),
    Length(EngineFolder) + 4) <> BRV_OK then
    Fail('engine folders');
  MakeDatabase;
  if not Catalog.LoadResourceFileFrom(OrdersCatalog, Error) then
    Fail('catalog: ' + Error);
  TIBOServiceConnector(Catalog.DefaultConnector).DBName := Database;
  TIBOServiceConnector(Catalog.DefaultConnector).DBLocation := '';
  TIBOServiceConnector(Catalog.DefaultConnector).DBUserID := 'SYSDBA';
  TIBOServiceConnector(Catalog.DefaultConnector).DBCharSet := 'UTF8';
  Logged := TStringList.Create;
  StdControlLog := @CaptureLog;
  try
    CaseLookups;
    CaseRepeaters;
  finally
    Logged.Free;
    brv_db_pool_clear;
  end;
  WriteLn(Checks, ' checks, ', Failures, ' failed');
  if Failures > 0 then
    Halt(1);
end.
