{ What the scripts of custom controls and widgets reach of the environment.

  Declarations only: the host hands the objects behind them to the script
  engine (bravelscript.js binds the names to the host). }
unit BravelScript; ['External=bravelscript'];

interface

const
  cState_NORMAL = 0;
  cState_DISABLED = 1;
  cState_HOT = 2;
  cState_ACTIVE = 3;
  cState_PRESSED = 4;
  cState_FOCUSED = 4;
  cState_DROPPEDDOWN = 5;
  cState_CHECKED = 6;
  cState_HOTCHECK = 7;
  cState_ACTIVEDISABLED = 8;
  cState_UnDefined = 9;

type
  TColor = Integer;
  TPicture = String;
  TDataField = String;

  IBRProjectItem = class(TJObject)
  public
    function GetItemKind: Integer;
    function GetName: String;
    function GetPackageID: String;
  end; ['External=bravelscript'];

  IBRProjectFolders = class(TJObject)
  public
    function RootFolder: String;
  end; ['External=bravelscript'];

  IBRProject = class(IBRProjectItem)
  public
    function GetTablesCount: Integer;
    function GetQueriesCount: Integer;
    function GetWebReportsCount: Integer;
    function GetWebFormsCount: Integer;
    function GetWebPagesCount: Integer;
    function GetModulesCount: Integer;
    function GetWebMethodsCount: Integer;
    function GetWidgetsCount: Integer;
    function GetWebForm(Index: Integer): IBRProjectItem;
    function Folders: IBRProjectFolders;
  end; ['External=bravelscript'];

  IBRIDE = class(TJObject)
  public
    function GetCurrentProject: IBRProject;
  end; ['External=bravelscript'];

  IBRControl = class(TJObject)
  private
    function GetChildCount: Integer;
  public
    Left: Integer;
    Top: Integer;
    Width: Integer;
    Height: Integer;
    Caption: String;
    Hint: String;
    Visible: Boolean;
    Enabled: Boolean;
    procedure Free;
    procedure Invalidate;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
    function GetPropertyValue(const PropName: String): String;
    procedure SetPropertyValue(const PropName, PropValue: String);
    function CreatePart(const AClassName, AID: String): IBRControl;
    function GetPartByID(const ID: String): IBRControl;
    function GetName: String;
    property ChildCount: Integer read GetChildCount;
  end; ['External=bravelscript'];

  { The base of script-driven custom controls: Self of their routines. }
  TBRCustomControl = class(IBRControl)
  end; ['External=bravelscript'];

function GetBravelIDE: IBRIDE; ['External=bravelscript'];
procedure RegisterCustomControl(const AClassName: String); ['External=bravelscript'];
procedure RegisterCustomDesignControl(const AClassName: String); ['External=bravelscript'];
procedure WriteToOutputPanel(const Text: String); ['External=bravelscript'];

implementation

end.
