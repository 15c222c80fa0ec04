{ Documents rendered on the server side and the run-time form.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemServerDocForm; ['External=rtdocform'];

interface

uses
  SystemClasses, SystemServer, SystemDatabase, SystemControls;

type
  { A document made for one request; generated form and report classes
    derive from it through Form and Report. }
  TServerDocument = class(TWebDocument)
  private
    FHTTPServer: THttpServer;
    function GetBandRecordSet(BandType: TBandType): TAnyDBRecordset;
  public
    constructor Create(aHttpServer: THttpServer; aDocumentName: String; aTemplateFile: String;
      Capabilities: String); virtual;
    function Load(const BundleKey: String): Boolean; virtual;
    procedure BindParameters(BandType: TBandType); virtual;
    function GetDBField(Index: Integer; const DatabaseName: String): TAnyDBField;
    function GetDBCharSet: String;
    property HTTPServer: THttpServer read FHTTPServer;
    property BandRecordSets[BandType: TBandType]: TAnyDBRecordset read GetBandRecordSet;
  end; ['External=rtdocument'];
  TServerDocumentClass = class of TServerDocument; ['External=rtdocument'];

  Form = class(TServerDocument)
  public
    procedure InsertOutParametersIntoHTML(Canvas: THTMLCanvas); virtual;
  end; ['External=rtdocform'];

implementation

end.
