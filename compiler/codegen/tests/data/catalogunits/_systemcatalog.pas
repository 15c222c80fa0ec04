unit _systemcatalog;

interface

uses Classes;

type
  TCatalog = class
  public
    ServiceConnectorTypes, ServiceConnectors: TList;
  end;

var
  Catalog: TCatalog;

implementation

end.
