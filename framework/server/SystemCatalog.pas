{ The application catalog: pages, forms, reports and resources of the
  built application and its settings.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemCatalog; ['External=rtcatalog'];

interface

uses
  SystemServerDocForm;

type
  TCatalog = class(TObject)
  public
    VappName: String;
    VappBrowserCharSet: String;
    RootDirectory: String;
    { Makes a generated form or report class known under its document's
      name, so that requests for the document make it. }
    procedure RegisterDocClass(const AName: String; AClass: TServerDocumentClass; AIsReport: Boolean);
  end; ['External=rtcatalog'];

var
  Catalog: TCatalog; ['External=rtcatalog'];

implementation

end.
