{ SysUtils of the browser side: its routines and exception classes are
  declared by the System unit, so that sources written for either side may
  name the unit in their uses clause. }
unit SysUtils; ['External=system'];

interface

implementation

end.
