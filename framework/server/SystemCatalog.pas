{ The application catalog: pages, forms, reports and resources of the
  built application and its settings.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemCatalog; ['External=rtcatalog'];

interface

type
  TCatalog = class(TObject)
  public
    VappName: String;
    VappBrowserCharSet: String;
    RootDirectory: String;
  end; ['External=rtcatalog'];

var
  Catalog: TCatalog; ['External=rtcatalog'];

implementation

end.
