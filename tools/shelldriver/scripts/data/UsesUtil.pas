unit Billing;

interface

uses
  Util, SysUtils;

implementation

end.
