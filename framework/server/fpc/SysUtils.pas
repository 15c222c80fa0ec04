{ Free Pascal's SysUtils under its own name, for sources that name it in
  their uses: its routines, exceptions and types are declared in the System
  unit, which every unit sees. }
unit SysUtils; ['External=SysUtils'];

interface

implementation

end.
