{ Actions: named commands with their caption and state that controls
  and menus share.

  Declarations only: the JavaScript run-time library's file systemactions.js
  implements them under these names. }
unit SystemActions; ['External=systemactions'];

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
  end; ['External=systemactions'];

  TAction = class(TBasicAction)
  public
    Caption: String;
    Hint: String;
    Enabled: Boolean;
    Visible: Boolean;
    Checked: Boolean;
  end; ['External=systemactions'];

  TActionList = class(TComponent)
  private
    function GetAction(Index: Integer): TAction;
    function GetActionCount: Integer;
  public
    property Actions[Index: Integer]: TAction read GetAction; default;
    property ActionCount: Integer read GetActionCount;
  end; ['External=systemactions'];

implementation

end.
