program badgeapp;

uses
  Badge;

begin
end.
