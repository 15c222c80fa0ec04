{ The embedded Firebird database the document tests read: made in a scratch
  folder with isql-fb (started with an argument vector) from an orders
  script. }
unit rtdbfixture;

{$mode objfpc}{$H+}

interface

{ Makes Scratch/orders.fdb from the script OrdersSQL and returns its path;
  raises when isql-fb cannot be started or fails. }
function MakeOrdersDatabase(const Scratch, OrdersSQL: string): string;

implementation

uses
  Classes, SysUtils, ctypes, rtapi;

function MakeOrdersDatabase(const Scratch, OrdersSQL: string): string;
var
  Script: TStringList;
  ScriptName, Isql: string;
  Args: array[0..3] of PChar;
  Code, ExitCode: cint;
begin
  Result := Scratch + '/orders.fdb';
  DeleteFile(Result);
  ScriptName := Scratch + '/make-orders.sql';
  Script := TStringList.Create;
  try
    Script.Add('SET SQL DIALECT 3;');
    Script.Add('CREATE DATABASE ''' + Result + ''' USER ''SYSDBA'' DEFAULT CHARACTER SET UTF8;');
    Script.Add('INPUT ''' + OrdersSQL + ''';');
    Script.SaveToFile(ScriptName);
  finally
    Script.Free;
  end;
  Isql := ExeSearch('isql-fb', GetEnvironmentVariable('PATH'));
  Args[0] := PChar(Isql);
  Args[1] := '-q';
  Args[2] := '-i';
  Args[3] := PChar(ScriptName);
  ExitCode := -1;
  Code := brv_run_program(PChar(Isql), @Args[0], 4, 0, nil, @ExitCode);
  if (Code <> BRV_OK) or (ExitCode <> 0) then
    raise Exception.Create('isql-fb failed on ' + ScriptName);
end;

end.
