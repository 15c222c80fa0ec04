unit _systemconnectors;

interface

type
  TServiceConnectorType = class
  public
    DisplayName, ConnectorTypeID: string;
    MultiInstance: Boolean;
  end;

  TServiceConnector = class
  public
    ConnectorType: TServiceConnectorType;
    ConnectorID, ReadableID, DisplayName: string;
  end;

  TDatabaseServiceConnector = class(TServiceConnector)
  public
    DBDriverID, DBName, DBLocation, DBUserID, DBPassword, DBConnectionString: string;
    DBNeedToSetDir: Boolean;
    DBIdentifierLeftQuote, DBIdentifierRightQuote, DBParameterLeftQuote, DBParameterRightQuote, DBCharSet: string;
  end;

implementation

end.
