{ The web-server module record of an application built as a web-server
  module. On this platform the application's program is its own web server
  (the run time's HTTP host, which TVapp.Run starts): the generated start-up
  hands its module record to SetupApacheModule, which fills in the
  application's name and its request entry and keeps the record as the
  process's module. }
unit rtmodule;

{$mode objfpc}{$H+}

interface

uses
  rthttp;

type
  { Answers one request of the host; the result is HandleRequest's kind. }
  TModuleRequestHandler = function(Binding: THostBinding): Integer;

  Module = record
    Version: Integer;
    Name: string;
    Handler: TModuleRequestHandler;
  end;
  PModule = ^Module;

const
  ModuleRecordVersion = 1;

{ Fills the record and makes it the process's module; called once at
  start-up, before the application runs. }
procedure SetupApacheModule(var M: Module);
{ The record SetupApacheModule was given; nil before. }
function WebServerModule: PModule;

implementation

uses
  rtcatalog, rtvapp;

var
  GModule: PModule = nil;

function HandleModuleRequest(Binding: THostBinding): Integer;
begin
  Result := Vapp.HandleRequest(Binding);
end;

procedure SetupApacheModule(var M: Module);
begin
  M.Version := ModuleRecordVersion;
  M.Name := LowerCase(CatalogApplicationName) + '_module';
  M.Handler := @HandleModuleRequest;
  GModule := @M;
end;

function WebServerModule: PModule;
begin
  Result := GModule;
end;

end.
