program With1;

type
  TSize = record
    Width, Height: Integer;
  end;

  TWindow = class
  public
    Title: String;
    Size: TSize;
    Visible: Boolean;
    procedure Show;
  end;

procedure TWindow.Show;
begin
  Visible := True;
end;

var
  Window: TWindow;
  Area: Integer;
begin
  Window := TWindow.Create;
  with Window do
  begin
    Title := 'Main';
    with Size do
    begin
      Width := 640;
      Height := 480;
    end;
    Show;
  end;
  with Window.Size do
    Area := Width * Height;
  WriteLn(Window.Title, ' ', Area);
  WriteLn(Window.Visible);
  Window.Free;
end.
