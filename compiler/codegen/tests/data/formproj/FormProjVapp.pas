unit FormProjVapp;

interface

uses
  SystemClasses;

type
  FormProjVapp = class(TObject)
  public
    procedure AppStart(Sender: TObject);
    procedure AppBeginLoad(Sender: TObject);
  end;

implementation

procedure FormProjVapp.AppStart(Sender: TObject);
begin
end;

procedure FormProjVapp.AppBeginLoad(Sender: TObject);
begin
end;

end.
