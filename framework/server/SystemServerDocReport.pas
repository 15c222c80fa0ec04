{ The run-time report: a banded document printed to pages.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemServerDocReport; ['External=rtdocreport'];

interface

uses
  SystemClasses, SystemControls, SystemServerDocForm;

type
  TPageHeaderFooterOption = (poAllPages, poNotWithReportHeader, poNotWithReportFooter,
    poNotWithReportHeaderFooter); ['External=rtdocreport'];
  TReportPageOrientation = (poPortrait, poLandscape); ['External=rtdocreport'];
  TReportPageType = (psA2, psA3, psA4, psA5, psLetter, psLedger, psFolio, psExecutive, psLegal, psB2, psB3,
    psB4, psB5, psC2, psC3, psC4, psC5, psCustom); ['External=rtdocreport'];
  TReportGroupKeepTogether = (rktPerColumn, rktPerPage); ['External=rtdocreport'];

  Report = class(TServerDocument)
  public
    PageHeaderOption: TPageHeaderFooterOption;
    PageFooterOption: TPageHeaderFooterOption;
    PageWidth: Integer;
    PageHeight: Integer;
    LeftMargin: Integer;
    TopMargin: Integer;
    RightMargin: Integer;
    BottomMargin: Integer;
    PageOrientation: TReportPageOrientation;
    GroupKeepTogether: TReportGroupKeepTogether;
    ReportEngine: String;
    PageCount: Integer;
    CurrentPage: Integer;
  end; ['External=rtdocreport'];

implementation

end.
