{ Forms shown in the browser, and the application object that holds them.

  Declarations only: the JavaScript run-time library's file systemform.js
  implements them under these names. }
unit SystemForm; ['External=systemform'];

interface

uses
  SystemClasses, SystemControls, SystemData;

type
  THorizontalPlacement = (hpNone, hpLeftJustify, hpRightJustify, hpJustify, hpCentre, hpRelative); ['External=systemform'];
  TVerticalPlacement = (vpNone, vpTopJustify, vpBottomJustify, vpJustify, vpCentre, vpRelative); ['External=systemform'];

  { A form's box as designed and how it is placed in the page. }
  TFormAttrs = class(TObject)
  public
    Width: Integer;
    Height: Integer;
    HorizontalPlacement: THorizontalPlacement;
    VerticalPlacement: TVerticalPlacement;
  end; ['External=systemform'];

  { The parameters a form takes: name, value and direction ("In", "Out",
    "In/Out"); names compare without case. }
  TFormParameters = class(TObject)
  public
    procedure Define(Name, Value, InOut: String);
    function GetValue(Name: String): String;
    procedure SetValue(Name, Value: String);
  end; ['External=systemform'];

  TWebForm = class(TWebControl)
  private
    FColor: Integer;
  public
    Caption: String;
    ModuleName: String;
    Attrs: TFormAttrs;
    WinWidth: Integer;
    WinHeight: Integer;
    Cursor: String;
    BrowserHistory: Boolean;
    CurrentParameters: TFormParameters;
    DataSource: TWebDataSource;
    { Made by the application's form factory: the form of its class's name,
      with its initial parameters (name=value lines). }
    constructor Create(InitialParameters: String); overload;
    procedure SetupFormFromDFM; virtual;
    procedure CreateFormControls; virtual;
    procedure SetupControlEvents; virtual;
    function EvaluateSubformParameters(aSubform: TWebControl): String; virtual;
    function DoIsKeyParameter(Parameter: String): Boolean; virtual;
    { The form's colour as a colour value ($BBGGRR). }
    procedure SetColorByName(AColor: Integer);
    { The form's HTML as the project's build rendered it; empty when the
      form's page holds it already. }
    function GetFormHtml: String; virtual;
    function GetParameterValue(Name: String): String;
    procedure SetParameterValue(Name, Value: String);
    procedure Close; virtual;
    property Color: Integer read FColor;
  end; ['External=systemform'];

  { The base of a form item's class. }
  Form = class(TWebForm)
  end; ['External=systemform'];

  { The application: the forms made so far, by name. }
  TVapp = class(TComponent)
  private
    function GetForm(Name: String): TWebForm;
  public
    { The application object owns no component: the application unit makes
      it without an owner. }
    constructor Create;
    property Forms[Name: String]: TWebForm read GetForm;
  end; ['External=systemform'];

var
  Vapp: TVapp; ['External=systemform'];

implementation

end.
