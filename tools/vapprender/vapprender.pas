{ vapprender: reads a control description the way the run time does and
  prints its control tree or its HTML.

    vapprender tree <desc.xml>
    vapprender html <desc.xml> [--theme <name>] [--bundle <bundle.xml>] [--static] [--request name=value]... }
program vapprender;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, TypInfo, rtos, rtcontrols, rtcontrolsstd;

procedure Fail(const Text: string; Code: Integer);
begin
  WriteLn(StdErr, 'vapprender: ', Text);
  Halt(Code);
end;

function ReadDescriptionFile(const FileName: string): string;
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(FileName, fmOpenRead or fmShareDenyNone);
  try
    if Stream.Size > MaxDescriptionBytes then
      Fail(Format(SDescriptionTooLarge, [Stream.Size, MaxDescriptionBytes]), 1);
    SetLength(Result, Stream.Size);
    if Stream.Size > 0 then
      Stream.ReadBuffer(Result[1], Stream.Size);
  finally
    Stream.Free;
  end;
end;

var
  { Sub-documents read from the description's folder, by name. }
  SubTemplates: TStringList;
  DescriptionFolder: string;

{ A sub-document's template: "<name>.xml" beside the description. }
function ResolveSubDocument(const DocumentName: string): TWebDocument;
var
  I: Integer;
  Path: string;
begin
  I := SubTemplates.IndexOf(DocumentName);
  if I >= 0 then
    Exit(TWebDocument(SubTemplates.Objects[I]));
  Result := nil;
  Path := DescriptionFolder + DocumentName + '.xml';
  if (Pos('/', DocumentName) > 0) or (Pos('..', DocumentName) > 0) or not FileExists(Path) then
    Exit;
  Result := TWebDocument.CreateDocument(DocumentName, Path, 'JavaScript');
  Result.LoadTemplate(ReadDescriptionFile(Path));
  SubTemplates.AddObject(DocumentName, Result);
end;

{ The published values of Obj that differ from those of Fresh, one line each. }
procedure DumpProperties(Obj, Fresh: TObject; const Prefix, Indent: string);
var
  Count, I, J: Integer;
  List: PPropList;
  Info: PPropInfo;
  Value, FreshValue: string;
  Sub, FreshSub: TObject;
begin
  Count := GetPropList(Obj, List);
  try
    for I := 0 to Count - 1 do
    begin
      Info := List^[I];
      { Write-only values and the second name of a style's lines. }
      if (Info^.GetProc = nil) or (SameText(Info^.Name, 'NSProps') and (GetPropInfo(Obj, 'Properties') <> nil)) then
        Continue;
      case Info^.PropType^.Kind of
        tkClass:
          begin
            Sub := GetObjectProp(Obj, Info);
            FreshSub := nil;
            if Fresh <> nil then
              FreshSub := GetObjectProp(Fresh, Info);
            if Sub is TStrings then
            begin
              if TStrings(Sub).Count > 0 then
                WriteLn(Indent, Prefix, Info^.Name, ' = [', StringReplace(TStrings(Sub).CommaText, #13, '',
                  [rfReplaceAll]), ']');
            end
            else if Sub is TCollection then
            begin
              for J := 0 to TCollection(Sub).Count - 1 do
                DumpProperties(TCollection(Sub).Items[J], nil,
                  Prefix + Info^.Name + '[' + IntToStr(J) + '].', Indent);
            end
            else if (Sub <> nil) and ((FreshSub <> nil) or (Fresh = nil)) then
              DumpProperties(Sub, FreshSub, Prefix + Info^.Name + '.', Indent);
          end;
        tkMethod: ;
        tkBool:
          begin
            if GetOrdProp(Obj, Info) <> 0 then
              Value := 'True'
            else
              Value := 'False';
            if (Fresh = nil) or (GetOrdProp(Fresh, Info) <> GetOrdProp(Obj, Info)) then
              WriteLn(Indent, Prefix, Info^.Name, ' = ', Value);
          end;
      else
        begin
          Value := GetPropValue(Obj, Info, True);
          if Fresh <> nil then
            FreshValue := GetPropValue(Fresh, Info, True)
          else
            FreshValue := '';
          if (Value <> FreshValue) and ((Fresh <> nil) or (Value <> '')) then
            WriteLn(Indent, Prefix, Info^.Name, ' = ', Value);
        end;
      end;
    end;
  finally
    FreeMem(List);
  end;
end;

procedure DumpControl(C: TWebControl; const Indent: string);
var
  Fresh: TWebControl;
  I: Integer;
begin
  Write(Indent, C.ClassName, ' ', C.Name);
  if (C.TypeName <> '') and not SameText(C.TypeName, C.ClassName) then
    Write(' (', C.TypeName, ')');
  WriteLn;
  Fresh := TWebControlClass(C.ClassType).Create;
  try
    DumpProperties(C, Fresh, '', Indent + '  | ');
  finally
    Fresh.Free;
  end;
  for I := 0 to C.ChildCount - 1 do
    DumpControl(C.Children[I], Indent + '  ');
end;

var
  Command, FileName, Arg, Error: string;
  I: Integer;
  Template, Instance: TWebDocument;
  Canvas: THTMLCanvas;
  Request: TStringList;
  Capabilities, Theme, BundleFile: string;
  Bundle: TImageBundle;
begin
  if ParamCount < 2 then
    Fail('usage: vapprender tree|html <desc.xml> [--theme <name>] [--static] [--request name=value]', 2);
  Command := ParamStr(1);
  FileName := ParamStr(2);
  Capabilities := 'JavaScript';
  Theme := '';
  BundleFile := '';
  Bundle := nil;
  Request := TStringList.Create;
  I := 3;
  while I <= ParamCount do
  begin
    Arg := ParamStr(I);
    if (Arg = '--theme') and (I < ParamCount) then
    begin
      Inc(I);
      Theme := ParamStr(I);
    end
    else if Arg = '--static' then
      Capabilities := ''
    else if (Arg = '--request') and (I < ParamCount) then
    begin
      Inc(I);
      Request.Add(ParamStr(I));
    end
    else if (Arg = '--bundle') and (I < ParamCount) then
    begin
      Inc(I);
      BundleFile := ParamStr(I);
    end
    else
      Fail('unknown argument: ' + Arg, 2);
    Inc(I);
  end;
  if BundleFile <> '' then
  begin
    Bundle := TImageBundle.Create;
    try
      ReadObjectDescription(Bundle, ReadDescriptionFile(BundleFile));
    except
      on E: Exception do
        Fail('bundle ' + BundleFile + ': ' + E.Message, 1);
    end;
  end;
  SubTemplates := TStringList.Create;
  SubTemplates.OwnsObjects := True;
  DescriptionFolder := ExtractFilePath(FileName);
  DocumentTemplateResolver := @ResolveSubDocument;
  Template := TWebDocument.CreateDocument(ExtractFileBaseName(FileName), FileName, Capabilities);
  try
    Template.ImageBundle := Bundle;
    Template.ThemeName := Theme;
    Error := Template.LoadTemplate(ReadDescriptionFile(FileName));
    if Error <> '' then
      WriteLn(StdErr, 'vapprender: reading stopped: ', Error);
    if Command = 'tree' then
      DumpControl(Template, '')
    else if Command = 'html' then
    begin
      Instance := TWebDocument.CreateDocument(Template.DocumentName, FileName, Capabilities);
      Canvas := THTMLCanvas.Create;
      try
        Instance.ThemeName := Theme;
        Instance.ImageBundle := Bundle;
        Instance.LoadFromTemplate(Template, Request);
        Instance.Render(Canvas);
        for I := 0 to Canvas.Lines.Count - 1 do
          WriteLn(Canvas.Lines[I]);
      finally
        Canvas.Free;
        Instance.Free;
      end;
    end
    else
      Fail('unknown command: ' + Command, 2);
  finally
    Template.Free;
    Request.Free;
    Bundle.Free;
    SubTemplates.Free;
  end;
end.
