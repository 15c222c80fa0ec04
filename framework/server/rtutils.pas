{ String, date and text helpers that application code and generated code
  call beside fpc's own StrUtils, DateUtils and Math. }
unit rtutils;

{$mode objfpc}{$H+}

interface

uses
  SysUtils, DateUtils;

const
  { The date-time that stands for "no value" (a null column). }
  NilDateTime = -693594.0;

{ The current time in UTC. }
function UTCNow: TDateTime;
{ The text without one pair of surrounding single or double quotes. }
function RemoveQuoteMark(const S: string): string;
{ The text with "&", "<", ">", '"' and "'" written as character entities, for
  values written into a page. }
function HTMLEncode(const S: string): string;
{ Two texts equal without regard to case. }
function StringsEqual(const A, B: string): Boolean;

implementation

function UTCNow: TDateTime;
begin
  Result := LocalTimeToUniversal(Now);
end;

function RemoveQuoteMark(const S: string): string;
begin
  Result := S;
  if (Length(Result) >= 2) and (Result[1] in ['''', '"']) and (Result[Length(Result)] = Result[1]) then
    Result := Copy(Result, 2, Length(Result) - 2);
end;

function StringsEqual(const A, B: string): Boolean;
begin
  Result := SameText(A, B);
end;

function HTMLEncode(const S: string): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(S) do
    case S[I] of
      '&': Result := Result + '&amp;';
      '<': Result := Result + '&lt;';
      '>': Result := Result + '&gt;';
      '"': Result := Result + '&quot;';
      '''': Result := Result + '&#39;';
    else
      Result := Result + S[I];
    end;
end;

end.
