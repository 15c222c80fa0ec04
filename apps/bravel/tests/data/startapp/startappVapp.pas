unit startappVapp;

interface

uses
  SystemClasses, SystemServer;

type
  startappVapp = class(TVapp)
  published
    procedure AppStarted(Sender: TObject);
    procedure AppStopping(Sender: TObject);
  end;

var
  StartedText: String;

implementation

procedure startappVapp.AppStarted(Sender: TObject);
begin
  StartedText := 'started';
  WriteToVappLog('The start handler ran');
end;

procedure startappVapp.AppStopping(Sender: TObject);
begin
  WriteToVappLog('The shut-down handler ran');
end;

end.
