{ Forms shown in the browser.

  Declarations only: the JavaScript run-time library's file systemform.js
  implements them under these names. }
unit SystemForm; ['External=systemform'];

interface

uses
  SystemClasses, SystemControls;

type
  TWebForm = class(TWebControl)
  public
    Caption: String;
    procedure SetupFormFromDFM; virtual;
    procedure CreateFormControls; virtual;
    procedure SetupControlEvents; virtual;
    function EvaluateSubformParameters(aSubform: TWebControl): String; virtual;
    function DoIsKeyParameter(Parameter: String): Boolean; virtual;
    procedure Close; virtual;
  end; ['External=systemform'];

implementation

end.
