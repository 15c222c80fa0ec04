{ The run-time serialiser as a library for the serialiser benchmark: a
  graph of shapes written into an XML document, turned into text, read
  back and rebuilt. }
library rtbench;

{$mode objfpc}{$H+}

uses
  cmem, cthreads, Classes, SysUtils, ctypes, rtserial, rtxml, rtshape, _tshapelistunit, rtshapes;

{ Serialises Count shapes (circles and squares by turns) and reads them
  back; the number of shapes read, or -1 on a failure. }
function rt_serialize_round_trip(Count: cint): cint; cdecl;
var
  Shapes, Back: _TShapeList;
  Doc, Doc2: TXMLDocument;
  Circle: TCircle;
  Square: TSquare;
  I: Integer;
begin
  Result := -1;
  Shapes := _TShapeList.Create(TShape, True);
  Back := _TShapeList.Create(TShape, True);
  Doc := TXMLDocument.Create('Shapes');
  Doc2 := TXMLDocument.Create;
  try
    try
      for I := 0 to Count - 1 do
        if Odd(I) then
        begin
          Square := TSquare.Create;
          Square.Name := 'square ' + IntToStr(I);
          Square.Side := I;
          Shapes.Add(Square);
        end
        else
        begin
          Circle := TCircle.Create;
          Circle.Name := 'circle ' + IntToStr(I);
          Circle.Radius := I * 0.5;
          Shapes.Add(Circle);
        end;
      Doc.WritePolyList('Shape', Shapes);
      Doc2.LoadFromText(Doc.AsText);
      Doc2.ReadPolyList('Shape', Back);
      Result := Back.Count;
    except
      Result := -1;
    end;
  finally
    Doc.Free;
    Doc2.Free;
    Shapes.Free;
    Back.Free;
  end;
end;

exports
  rt_serialize_round_trip;

end.
