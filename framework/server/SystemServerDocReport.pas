{ Reports rendered on the server side: bands, their record sets and the
  HTML canvas they write to.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemServerDocReport; ['External=rtdocreport'];

interface

uses
  SystemClasses, SystemControls, SystemDatabase;

type
  TBandType = (btPageHeader, btPageFooter, btReportHeader, btReportFooter, btDetail,
    btGroupHeader0, btGroupHeader1, btGroupHeader2, btGroupHeader3, btGroupHeader4,
    btGroupHeader5, btGroupHeader6, btGroupHeader7, btGroupHeader8, btGroupHeader9,
    btGroupFooter0, btGroupFooter1, btGroupFooter2, btGroupFooter3, btGroupFooter4,
    btGroupFooter5, btGroupFooter6, btGroupFooter7, btGroupFooter8, btGroupFooter9); ['External=rtdocreport'];

  THTMLCanvas = class(TObject)
  public
    procedure WriteString(const Text: String);
    procedure WritelnString(const Text: String);
  end; ['External=rtdocreport'];

  TAbstractWebBand = class(TWebControl)
  public
    Kind: TBandType;
    GroupID: String;
    SortOrder: String;
  end; ['External=rtdocreport'];

  TServerDocReport = class(TWebControl)
  private
    function GetBandRecordSet(BandType: TBandType): TAnyDBRecordset;
  public
    procedure SetGroupingInfo(Band: TAbstractWebBand); virtual;
    procedure RecalculateExpressions(BandType: TBandType); virtual;
    procedure SetupDefaultParameters; virtual;
    procedure InsertOutParametersIntoHTML(Canvas: THTMLCanvas); virtual;
    procedure BindParameters(BandType: TBandType); virtual;
    function GetDBField(Index: Integer; const DatabaseName: String): TAnyDBField;
    property BandRecordSets[BandType: TBandType]: TAnyDBRecordset read GetBandRecordSet;
  end; ['External=rtdocreport'];

implementation

end.
