program Missing;

uses
  Outside;

begin
  Hello;
end.
