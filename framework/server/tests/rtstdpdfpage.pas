{ Draws the controls of a description (one of each standard kind) on a
  report page through the run time's PDF writer, as a report's band would,
  and writes the PDF. Usage: rtstdpdfpage <desc.xml> <out.pdf>. }
program rtstdpdfpage;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtcontrols, rtcontrolsstd, rtserver, rtpdfcanvas, rtstdpdf;

procedure DrawTree(C: TWebControl; Canvas: TPDFCanvas; X, Y: Integer);
var
  I: Integer;
begin
  if not DrawControlPdf(C, Canvas, X, Y) and (C.GetEffectiveHeight = 0) then
    Exit;
  for I := 0 to C.ChildCount - 1 do
    DrawTree(C.Children[I], Canvas, X + C.Left, Y + C.Top);
end;

var
  Text: TStringList;
  T, D: TWebDocument;
  Canvas: TDevicePDFCanvas;
  Output: TFileStream;
  Bytes: RawByteString;
  I: Integer;
begin
  if ParamCount < 2 then
  begin
    WriteLn(StdErr, 'usage: rtstdpdfpage <desc.xml> <out.pdf>');
    Halt(2);
  end;
  Text := TStringList.Create;
  T := TWebDocument.CreateDocument('StandardReport', ParamStr(1), '');
  D := TWebDocument.CreateDocument('StandardReport', ParamStr(1), '');
  Canvas := TDevicePDFCanvas.Create(nil, D);
  try
    Text.LoadFromFile(ParamStr(1));
    if T.LoadTemplate(Text.Text) <> '' then
      Halt(1);
    D.IsReport := True;
    D.LoadFromTemplate(T, nil);
    Canvas.BeginDocument(9, 0, 210000, 297000);
    for I := 0 to D.ChildCount - 1 do
      DrawTree(D.Children[I], Canvas, 10000, 10000);
    Canvas.EndDocument;
    Bytes := Canvas.Output;
    Output := TFileStream.Create(ParamStr(2), fmCreate);
    try
      if Bytes <> '' then
        Output.WriteBuffer(Bytes[1], Length(Bytes));
    finally
      Output.Free;
    end;
  finally
    Canvas.Free;
    D.Free;
    T.Free;
    Text.Free;
  end;
end.
