{ The connector of the application's Firebird database.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemConnectorsIBO; ['External=rtconnectorsibo'];

interface

uses
  SystemClasses, SystemConnectors;

type
  TIBOConnector = class(TServiceConnector)
  public
    DatabaseName: String;
    UserName: String;
  end; ['External=rtconnectorsibo'];

implementation

end.
