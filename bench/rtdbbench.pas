{ The data-access units as a library for the database benchmark: a table
  read into record objects through the Firebird connector, and single-row
  selects with a parameter. }
library rtdbbench;

{$mode objfpc}{$H+}

uses
  cmem, cthreads, Classes, SysUtils, Contnrs, ctypes, rtcatalog, rtconnectors, rtdatabase, rtconnectorsibo;

type
  { A record object of the benchmark's ten-column table, as generated code
    declares one. }
  TBenchRow = class(TDBRecord)
  public
    ID: Integer;
    Name, City: string;
    Price: Currency;
    Qty: Integer;
    Weight: Double;
    Made, Stamp: TDateTime;
    Note, Code: string;
    procedure Load(Provider: TDBProvider; Recordset: TAnyDBRecordset); override;
  end;

var
  Connector: TIBOServiceConnector = nil;

procedure TBenchRow.Load(Provider: TDBProvider; Recordset: TAnyDBRecordset);
begin
  ID := Recordset.Fields[0].AsInteger;
  Name := Recordset.Fields[1].AsString;
  City := Recordset.Fields[2].AsString;
  Price := Recordset.Fields[3].AsCurrency;
  Qty := Recordset.Fields[4].AsInteger;
  Weight := Recordset.Fields[5].AsFloat;
  Made := Recordset.Fields[6].AsDate;
  Stamp := Recordset.Fields[7].AsDateTime;
  Note := Recordset.Fields[8].AsString;
  Code := Recordset.Fields[9].AsString;
end;

{ The connector of the database (a path for the embedded engine). }
function rt_db_bench_open(Database: PChar): cint; cdecl;
begin
  Result := -1;
  try
    FreeAndNil(Connector);
    Connector := TIBOServiceConnector.Create;
    Connector.DBName := Database;
    Connector.DBUserID := 'SYSDBA';
    Connector.DBCharSet := 'UTF8';
    { As a served application: closed connections wait in the pool. }
    RunMode := rmWorker;
    Result := 0;
  except
    on E: Exception do
      WriteLn(StdErr, E.Message);
  end;
end;

{ Every row of BENCH read into record objects; the number of rows, or -1. }
function rt_db_bench_read_all: cint; cdecl;
var
  Connection: TDatabaseServiceConnection;
  Recordset: TAnyDBRecordset;
  Rows: TFPObjectList;
  Row: TBenchRow;
begin
  Result := -1;
  try
    Rows := TFPObjectList.Create(True);
    Connection := TDatabaseServiceConnection(Connector.CreateConnection);
    try
      Recordset := Connection.CreateRecordset('SELECT * FROM BENCH', 'bench', False, 0);
      try
        Recordset.Open;
        while not Recordset.Eof do
        begin
          Row := TBenchRow.Create;
          Row.Load(nil, Recordset);
          Rows.Add(Row);
          Recordset.Next;
        end;
      finally
        Recordset.Free;
      end;
      Result := Rows.Count;
    finally
      Connection.Free;
      Rows.Free;
    end;
  except
    on E: Exception do
      WriteLn(StdErr, E.Message);
  end;
end;

{ Count single-row selects by key through one parameterised record set;
  the number of rows read, or -1. }
function rt_db_bench_point_selects(Count, RowCount: cint): cint; cdecl;
var
  Connection: TDatabaseServiceConnection;
  Recordset: TAnyDBRecordset;
  Row: TBenchRow;
  I: Integer;
begin
  Result := -1;
  try
    Row := TBenchRow.Create;
    Connection := TDatabaseServiceConnection(Connector.CreateConnection);
    try
      Recordset := Connection.CreateRecordset('SELECT * FROM BENCH WHERE ID = :id', 'bench', False, 0);
      try
        Result := 0;
        for I := 0 to Count - 1 do
        begin
          Recordset.ParamByName('id').AsInteger := 1 + (I * 7919) mod RowCount;
          Recordset.Open;
          if not Recordset.Eof then
          begin
            Row.Load(nil, Recordset);
            Inc(Result);
          end;
          Recordset.Close;
        end;
      finally
        Recordset.Free;
      end;
    finally
      Connection.Free;
      Row.Free;
    end;
  except
    on E: Exception do
    begin
      WriteLn(StdErr, E.Message);
      Result := -1;
    end;
  end;
end;

procedure rt_db_bench_close; cdecl;
begin
  FreeAndNil(Connector);
  brv_db_pool_clear;
end;

exports
  rt_db_bench_open, rt_db_bench_read_all, rt_db_bench_point_selects, rt_db_bench_close;

end.
