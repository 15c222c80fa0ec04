{ Actions: named commands with their caption and state that controls
  and menus share.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemActions; ['External=rtactions'];

interface

uses
  SystemClasses;

type
  TBasicAction = class(TComponent)
  private
    FOnExecute: TNotifyEvent;
  public
    function Execute: Boolean; virtual;
    property OnExecute: TNotifyEvent read FOnExecute write FOnExecute;
  end; ['External=rtactions'];

  TAction = class(TBasicAction)
  public
    Caption: String;
    Hint: String;
    Enabled: Boolean;
    Visible: Boolean;
    Checked: Boolean;
  end; ['External=rtactions'];

  TActionList = class(TComponent)
  private
    function GetAction(Index: Integer): TAction;
    function GetActionCount: Integer;
  public
    property Actions[Index: Integer]: TAction read GetAction; default;
    property ActionCount: Integer read GetActionCount;
  end; ['External=rtactions'];

implementation

end.
