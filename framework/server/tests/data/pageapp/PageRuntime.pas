{ What the application's start-up calls of the framework's server units:
  declarations only, the unit the External attribute names implements it.
  The run time's servers of the request kinds register themselves. }
unit PageRuntime; ['External=rtserver'];

interface

procedure RunStandAloneServer; ['External=rthost'];

implementation

end.
