unit GetTime;

interface

uses
  SystemClasses, SystemWebMethod;

type
  GetTime = class(TWebMethod)
  public
    Zone: String;
    Offset: Integer;
    Stamp: TDateTime;
    Done: Boolean;
    Tags: TStringList;
    Hours: List of Integer;
  end;

implementation

end.
