{ Service connections and the connectors behind them: what a data
  provider reaches its database through.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemConnectors; ['External=rtconnectors'];

interface

uses
  SystemClasses;

type
  TServiceConnector = class(TComponent)
  public
    DBCharset: String;
    ConnectionString: String;
    procedure Connect; virtual;
    procedure Disconnect; virtual;
  end; ['External=rtconnectors'];

  TDBServiceConnection = class(TComponent)
  public
    ServiceConnector: TServiceConnector;
  end; ['External=rtconnectors'];

implementation

end.
