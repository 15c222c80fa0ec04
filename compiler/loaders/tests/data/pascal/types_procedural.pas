unit types_procedural;

interface

type
  TProc = procedure;
  TFunc = function(A, B: Integer): Integer;
  TMethod = procedure(Sender: TObject) of object;
  TFuncMethod = function: Boolean of object;
  TCallback = procedure(Data: Pointer); stdcall;

implementation

end.
