unit FileUploader;

interface

uses BravelScript;

type
  TUploaderScript = class(TBRCustomControl)
  end;

procedure RegisterCustomControls;

implementation

procedure RegisterCustomControls;
begin
  RegisterCustomControl('TUploaderScript');
end;

end.
