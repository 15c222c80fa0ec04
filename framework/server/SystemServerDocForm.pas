{ Forms rendered on the server side.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemServerDocForm; ['External=rtdocform'];

interface

uses
  SystemClasses, SystemControls;

type
  TServerDocForm = class(TWebControl)
  public
    procedure SetupFormFromDFM; virtual;
    procedure CreateFormControls; virtual;
    procedure SetupControlEvents; virtual;
    function EvaluateSubformParameters(aSubform: TWebControl): String; virtual;
    function DoIsKeyParameter(Parameter: String): Boolean; virtual;
  end; ['External=rtdocform'];

implementation

end.
