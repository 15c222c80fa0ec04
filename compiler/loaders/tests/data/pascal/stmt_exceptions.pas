unit stmt_exceptions;

interface

implementation

procedure Handle;
begin
  try
    Run;
  finally
    Cleanup;
  end;
  try
    Run;
  except
    on E: EConvertError do
      Log(E.Message);
    on EAbort do ;
  else
    raise;
  end;
  try
    Run
  except
    Log('failed');
    raise Exception.Create('again') at ReturnAddress;
  end;
  try
  except
  end;
  raise;
  raise EFail.CreateFmt('%d', [1]);
end;

end.
