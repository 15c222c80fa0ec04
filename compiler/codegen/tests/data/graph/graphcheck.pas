{ Writes an object graph of the generated units (records of fields,
  enumerations, an object list, a nil member) to XML and JSON, reads each
  back into new objects and prints what differs; "ok" when nothing does. The
  folder given receives graph.xml and graph.json. }
program graphcheck;

{$mode delphi}{$H+}

uses
  cthreads, Classes, SysUtils, fpjson, jsonparser, rtserial, rtxml, rtwebmethod, _people, _taddresslistunit;

function MakeAddress(const Street: string; Number: Integer): TAddress;
begin
  Result := TAddress.Create;
  Result.Street := Street;
  Result.Number := Number;
end;

function MakePerson: TPerson;
begin
  Result := TPerson.Create;
  Result.Name := 'Ann <"O''Neil"> & co';
  Result.Age := 41;
  Result.Active := True;
  Result.Weight := 61.25;
  Result.Colour := cBlue;
  Result.Home := MakeAddress('1 Main St', 1);
  Result.Work := nil;
  Result.Others := _TAddressList.Create(TAddress, True);
  _TAddressList(Result.Others).Add(MakeAddress('2 Side Rd', 2));
  _TAddressList(Result.Others).Add(MakeAddress('3 Back Ln', 3));
end;

function EmptyPerson: TPerson;
begin
  Result := TPerson.Create;
  Result.Home := TAddress.Create;
  Result.Others := _TAddressList.Create(TAddress, True);
end;

function Differences(A, B: TPerson): string;
var
  I: Integer;
  LA, LB: _TAddressList;

  procedure Differ(const What: string);
  begin
    Result := Result + What + ' ';
  end;

begin
  Result := '';
  if A.Name <> B.Name then Differ('Name');
  if A.Age <> B.Age then Differ('Age');
  if A.Active <> B.Active then Differ('Active');
  if A.Weight <> B.Weight then Differ('Weight');
  if A.Colour <> B.Colour then Differ('Colour');
  if (B.Home = nil) or (A.Home.Street <> B.Home.Street) or (A.Home.Number <> B.Home.Number) then Differ('Home');
  if B.Work <> nil then Differ('Work');
  LA := _TAddressList(A.Others);
  LB := _TAddressList(B.Others);
  if LA.Count <> LB.Count then
    Differ('Others.Count')
  else
    for I := 0 to LA.Count - 1 do
      if (LA[I].Street <> LB[I].Street) or (LA[I].Number <> LB[I].Number) then
        Differ('Others[' + IntToStr(I) + ']');
end;

procedure SaveText(const FileName, Text: string);
var
  F: TFileStream;
begin
  F := TFileStream.Create(FileName, fmCreate);
  try
    if Text <> '' then
      F.WriteBuffer(Text[1], Length(Text));
  finally
    F.Free;
  end;
end;

{ The web method through its JSON entry: the request's values in, the
  in/out and out values back. }
function CallThroughJSON: string;
var
  Server: TJSONServer;
  Answer: TJSONObject;
  Entry: TJSONWebMethodEntry;
begin
  Server := TJSONServer.Create(nil, nil);
  Server.JSONRequest := TJSONObject(GetJSON('{"Count": 4, "Who": {"Name": "Bo"}, "Colour": 0}'));
  Entry := JSONMethods.Find('TFindPerson');
  if not Assigned(Entry) then
    Exit('no JSON entry');
  Answer := Entry(Server);
  Result := Answer.AsJSON;
  Answer.Free;
  Server.JSONRequest.Free;
  Server.Free;
end;

var
  A, B, C: TPerson;
  Doc, Doc2: TXMLDocument;
  J: TJSONObject;
  Text: string;
  Failed: Boolean;
begin
  RegisterSerializable('TAddress', TAddress);
  Failed := False;
  A := MakePerson;
  B := EmptyPerson;
  C := EmptyPerson;
  Doc := TXMLDocument.Create('Person');
  Doc2 := TXMLDocument.Create;
  try
    A.Serialize(Doc);
    Text := Doc.AsText;
    SaveText(ParamStr(1) + '/graph.xml', Text);
    Doc2.LoadFromText(Text);
    B.DeSerialize(Doc2);
    if Differences(A, B) <> '' then
    begin
      WriteLn('xml: ', Differences(A, B));
      Failed := True;
    end;
    J := TJSONObject.Create;
    A.SerializeJSON(J);
    Text := J.AsJSON;
    J.Free;
    SaveText(ParamStr(1) + '/graph.json', Text);
    J := TJSONObject(GetJSON(Text));
    C.DeSerializeJSON(J);
    J.Free;
    if Differences(A, C) <> '' then
    begin
      WriteLn('json: ', Differences(A, C));
      Failed := True;
    end;
    Text := CallThroughJSON;
    if Text <> '{ "Count" : 5, "Colour" : 1 }' then
    begin
      WriteLn('web method: ', Text);
      Failed := True;
    end;
    if StubManager.FindEntry('People', 'TFindPerson').Code = nil then
    begin
      WriteLn('web method: no SOAP entry');
      Failed := True;
    end;
    if not Failed then
      WriteLn('ok');
  finally
    Doc.Free;
    Doc2.Free;
  end;
end.
