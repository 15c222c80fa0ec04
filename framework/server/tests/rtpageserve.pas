{ Serves the application's pages (catalog rtpageserve.Bvr in its root
  folder, written from tests/data/pages.json) for tests/page_server.py.
  A request with the parameter own=1 is answered by the application's
  OnPrintHTML handler, which writes its own body; ?cls=renders answers how
  many times a page rendered its main form. }
program rtpageserve;

{$mode objfpc}{$H+}

uses
  cmem, cthreads, Classes, SysUtils, rtos, rtcatalog, rthttp, rtserver, rtvapp, rthost, rtpage;

type
  TRendersServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

procedure TRendersServer.Generate;
begin
  Response.ContentType := 'text/plain';
  Response.WriteText(IntToStr(MainFormRenderCount));
end;

procedure PrintOwn(Response: THttpResponse; var Print: Boolean);
begin
  if THttpServer(Response.Server).Request.GetParam('own') = '1' then
  begin
    Response.ContentType := 'text/plain';
    Response.WriteText('written by the application');
    Print := False;
  end;
end;

begin
  RegisterServerClass('renders', TRendersServer);
  OnPrintHTML := @PrintOwn;
  RunStandAloneServer;
end.
