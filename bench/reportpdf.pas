{ Prints the Invoices report of a catalog over its embedded database into a
  PDF file, as the report server does for a request: the three passes on
  the PDF writer's canvas. Writes the page count.

  reportpdf <catalog.Bvr> <database> <engine folder> <description.xml> <out.pdf> }
program reportpdf;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtapi, rtdatabase, rtcatalog, rtconnectorsibo, rtcontrols, rtcontrolsstd, rtdocument,
  rtdocreport, rtpdfcanvas, rtreportgen;

var
  Template: Report;

function FindTemplate(const DocumentName: string): TWebDocument;
begin
  Result := nil;
  if SameText(DocumentName, 'Invoices') then
    Result := Template;
end;

var
  Error, Engine: string;
  Description: TStringList;
  R: Report;
  PDF: TDevicePDFCanvas;
  Bytes: RawByteString;
  Output: TFileStream;
begin
  if ParamCount < 5 then
  begin
    WriteLn(StdErr, 'usage: reportpdf <catalog.Bvr> <database> <engine folder> <description.xml> <out.pdf>');
    Halt(2);
  end;
  Engine := ParamStr(3);
  if brv_db_use_engine_folders(PChar(Engine + '/root'), Length(Engine) + 5, PChar(Engine + '/lock'),
    Length(Engine) + 5, PChar(Engine + '/tmp'), Length(Engine) + 4) <> BRV_OK then
    Halt(3);
  if not Catalog.LoadResourceFileFrom(ParamStr(1), Error) then
  begin
    WriteLn(StdErr, Error);
    Halt(3);
  end;
  TIBOServiceConnector(Catalog.DefaultConnector).DBName := ParamStr(2);
  TIBOServiceConnector(Catalog.DefaultConnector).DBLocation := '';
  TIBOServiceConnector(Catalog.DefaultConnector).DBUserID := 'SYSDBA';
  TIBOServiceConnector(Catalog.DefaultConnector).DBCharSet := 'UTF8';
  Description := TStringList.Create;
  Template := Report.Create(nil, 'Invoices', 'Invoices.xml', '');
  try
    Description.LoadFromFile(ParamStr(4));
    Error := Template.LoadTemplate(Description.Text);
    if Error <> '' then
    begin
      WriteLn(StdErr, Error);
      Halt(3);
    end;
    DocumentTemplateResolver := @FindTemplate;
    R := CreateServedReport(nil, 'Invoices', 'Invoices.xml');
    PDF := TDevicePDFCanvas.Create(nil, R);
    try
      GenerateReport(R, PDF);
      Bytes := PDF.Output;
      Output := TFileStream.Create(ParamStr(5), fmCreate);
      try
        Output.WriteBuffer(Bytes[1], Length(Bytes));
      finally
        Output.Free;
      end;
      WriteLn(R.PageCount);
    finally
      PDF.Free;
      R.Free;
    end;
  finally
    Template.Free;
    Description.Free;
  end;
end.
