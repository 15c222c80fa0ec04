{ Reads rich text the way a served application does: each line of the file
  named first is a text, a tab and its stored format; each gives one line
  of HTML (UTF-8) on standard output. Default font Tahoma 10, black, no
  style, left. }
program richtexthtml;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtsupport;

var
  Lines: TStringList;
  Defaults: TRichTextDefaults;
  I, Tab: Integer;
  Line: string;
begin
  Defaults.FontName := 'Tahoma';
  Defaults.Color := 0;
  Defaults.Size := 10;
  Defaults.StyleFlags := 0;
  Defaults.Alignment := 0;
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(ParamStr(1));
    for I := 0 to Lines.Count - 1 do
    begin
      Line := Lines[I];
      Tab := Pos(#9, Line);
      WriteLn(UTF8Encode(RichTextToHTML(UTF8Decode(Copy(Line, 1, Tab - 1)), Copy(Line, Tab + 1, MaxInt),
        Defaults, 'HTML')));
    end;
  finally
    Lines.Free;
  end;
end.
