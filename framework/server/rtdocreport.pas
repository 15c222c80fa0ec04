{ The run-time report: a banded document printed to pages. Generated report
  classes derive from Report and replace its hooks. One request thread. }
unit rtdocreport;

{$mode objfpc}{$H+}{$M+}

interface

uses
  Classes, SysUtils, rtcatalog, rtserver, rtcontrols, rtdocument;

type
  TPageHeaderFooterOption = (poAllPages, poNotWithReportHeader, poNotWithReportFooter,
    poNotWithReportHeaderFooter);
  TReportPageOrientation = (poPortrait, poLandscape);
  TReportPageType = (psA2, psA3, psA4, psA5, psLetter, psLedger, psFolio, psExecutive, psLegal, psB2, psB3,
    psB4, psB5, psC2, psC3, psC4, psC5, psCustom);
  TReportGroupKeepTogether = (rktPerColumn, rktPerPage);

  { Lengths are in micrometres. The published PageSize is the paper size;
    the records-per-page limit stays the document's (TWebDocument(R).PageSize). }
  Report = class(TServerDocument)
  private
    FPageHeaderOption, FPageFooterOption: TPageHeaderFooterOption;
    FPageWidth, FPageHeight, FLeftMargin, FTopMargin, FRightMargin, FBottomMargin: Integer;
    FPageOrientation: TReportPageOrientation;
    FPageType: TReportPageType;
    FGroupKeepTogether: TReportGroupKeepTogether;
    FReportEngine: string;
  public
    { Pages of the rendering: -1 until the paginating pass ends. }
    PageCount: Integer;
    { The detail line at which each finished page ended. }
    PageEndLines: TList;
    CurrentPage: Integer;
    PageHeaderPrinted, PageFooterPrinted, AtPageTop, ColumnTop: Boolean;
    OriginX, OriginY: Integer;
    constructor Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
      ACapabilities: string); override;
    destructor Destroy; override;
    { A report is always continuous. }
    procedure AfterLoad; override;
    { A group band gets its group expression, sort order and keep-together
      setting from SetGroupingInfo as it is registered. }
    procedure BandRegistered(ABand: TAbstractWebBand); override;
    procedure CopyFrom(Template: TWebControl); override;
    { Runs before a band of the kind is printed: the band's calculated
      controls are worked out again. }
    procedure BeforePrintBand(BandType: TBandType); virtual;
  published
    property PageHeaderOption: TPageHeaderFooterOption read FPageHeaderOption write FPageHeaderOption;
    property PageFooterOption: TPageHeaderFooterOption read FPageFooterOption write FPageFooterOption;
    property PageWidth: Integer read FPageWidth write FPageWidth;
    property PageHeight: Integer read FPageHeight write FPageHeight;
    property LeftMargin: Integer read FLeftMargin write FLeftMargin;
    property TopMargin: Integer read FTopMargin write FTopMargin;
    property RightMargin: Integer read FRightMargin write FRightMargin;
    property BottomMargin: Integer read FBottomMargin write FBottomMargin;
    property PageOrientation: TReportPageOrientation read FPageOrientation write FPageOrientation;
    property PageSize: TReportPageType read FPageType write FPageType;
    property GroupKeepTogether: TReportGroupKeepTogether read FGroupKeepTogether write FGroupKeepTogether;
    property ReportEngine: string read FReportEngine write FReportEngine;
  end;

  { What generated document code asks of the catalog and of its controls. }
  TCatalogDocumentClasses = class helper for TCatalog
  public
    procedure RegisterDocClass(const AName: string; AClass: TServerDocumentClass; AIsReport: Boolean);
  end;

  TWebControlValue = class helper for TWebControl
  private
    function GetValue: Variant;
    procedure SetValue(const AValue: Variant);
  public
    property Value: Variant read GetValue write SetValue;
  end;

implementation

{ TCatalogDocumentClasses }

procedure TCatalogDocumentClasses.RegisterDocClass(const AName: string; AClass: TServerDocumentClass;
  AIsReport: Boolean);
begin
  RegisterDocumentClass(AName, AClass, AIsReport);
end;

{ TWebControlValue }

function TWebControlValue.GetValue: Variant;
begin
  Result := GetControlValue(Self);
end;

procedure TWebControlValue.SetValue(const AValue: Variant);
begin
  SetControlValue(Self, AValue);
end;

constructor Report.Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
  ACapabilities: string);
begin
  inherited Create(AHttpServer, ADocumentName, ATemplateFile, ACapabilities);
  IsReport := True;
  FPageType := psA4;
  FGroupKeepTogether := rktPerPage;
  ViewMode := vmContinuous;
  PageCount := -1;
  PageEndLines := TList.Create;
  AtPageTop := True;
  ColumnTop := True;
  FireCreate;
end;

destructor Report.Destroy;
begin
  FireDestroy;
  PageEndLines.Free;
  inherited Destroy;
end;

procedure Report.AfterLoad;
begin
  inherited AfterLoad;
  ViewMode := vmContinuous;
end;

procedure Report.BandRegistered(ABand: TAbstractWebBand);
begin
  inherited BandRegistered(ABand);
  if ABand.IsGroupBand then
    SetGroupingInfo(ABand);
end;

procedure Report.BeforePrintBand(BandType: TBandType);
begin
  RecalculateExpressions(BandType);
end;

procedure Report.CopyFrom(Template: TWebControl);
var
  T: Report;
begin
  if Template is Report then
  begin
    T := Report(Template);
    FPageHeaderOption := T.FPageHeaderOption;
    FPageFooterOption := T.FPageFooterOption;
    FPageWidth := T.FPageWidth;
    FPageHeight := T.FPageHeight;
    FLeftMargin := T.FLeftMargin;
    FTopMargin := T.FTopMargin;
    FRightMargin := T.FRightMargin;
    FBottomMargin := T.FBottomMargin;
    FPageOrientation := T.FPageOrientation;
    FPageType := T.FPageType;
    FGroupKeepTogether := T.FGroupKeepTogether;
    FReportEngine := T.FReportEngine;
  end;
  inherited CopyFrom(Template);
  IsReport := True;
end;

end.
