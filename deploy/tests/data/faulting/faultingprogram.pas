{ Raises an exception in the unit Faulting and writes the server's log of
  it into the file named by the first argument: an exception block with
  its call stack (an address the program does not hold last), then a block
  whose stack has no closing line. }
program FaultingProgram;
{$mode objfpc}

uses SysUtils, Faulting;

var
  log: Text;
  i: Integer;
  frames: PCodePointer;

begin
  try
    TCounter.Create.Fail(3);
  except
    Assign(log, ParamStr(1));
    Rewrite(log);
    WriteLn(log, '2026-12-19 10:00:00 !!!Unhandled Exception!!!');
    WriteLn(log, 'Message: ', Exception(ExceptObject).Message);
    WriteLn(log, 'Class: ', ExceptObject.ClassName);
    WriteLn(log, 'Call Stack:');
    WriteLn(log, '  at ', HexStr(PtrUInt(ExceptAddr), 8), ';');
    frames := ExceptFrames;
    for i := 0 to ExceptFrameCount - 1 do
      WriteLn(log, '  at ', HexStr(PtrUInt(frames[i]), 8), ';');
    WriteLn(log, '  at FFFFFFF0;');
    WriteLn(log, StringOfChar('-', 25));
    WriteLn(log, 'served on');
    WriteLn(log, '2026-12-19 10:00:01 !!!Unhandled Exception!!!');
    WriteLn(log, 'Message: again');
    WriteLn(log, 'Call Stack:');
    WriteLn(log, '  at ', HexStr(PtrUInt(ExceptAddr), 8), ';');
    WriteLn(log, 'the end of the log');
    WriteLn(log, 'the last line');
    Close(log);
  end;
end.
