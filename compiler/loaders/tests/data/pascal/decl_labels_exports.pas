library decl_labels_exports;

interface

implementation

uses Helpers;

procedure Other;
begin
end;

procedure Work;
label
  Again, 10;
begin
Again:
  Other;
end;

exports
  Work index 1 name 'work_entry' resident,
  Helpers.Run,
  Work;

end.
