{ The run-time declarations the control-creation code calls, for compiling
  formcode's units with fpc: the control constructor, the 27-argument
  SetAttrs, the DOM handler list and the setup routines of the controls the
  corpus uses. }
unit formstub;

{$mode delphi}

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;

  THTMLBorderStyle = (bsNone, bsSingle, bsInSet, bsOutSet, bsDotted, bsDashed);
  TBorderSide = (Left, Top, Right, Bottom);
  TBorderSides = set of TBorderSide;
  TAlignment = (taLeftJustify, taRightJustify, taCenter);
  TAlign = (alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
  TFontStyle = (fsBold, fsItalic, fsUnderline, fsStrikeOut);
  TFontStyles = set of TFontStyle;
  THorizontalPlacement = (hpNone, hpLeftJustify, hpRightJustify, hpJustify, hpCentre, hpRelative);
  TVerticalPlacement = (vpNone, vpTopJustify, vpBottomJustify, vpJustify, vpCentre, vpRelative);
  TCanGrow = (Yes, No, Scroll);
  TCharCase = (ccNoChange, ccLowerCase, ccUpperCase);
  TLayout = (lAbsolute, lFlow, lHorzFlow, lVertFlow);

  TAttrs = class
    Tag: string;
    procedure AddDOMEventHandler(const AEvent: string; AHandler: TNotifyEvent; AOwner: TObject = nil);
  end;

  TWebControl = class
  public
    Name, Caption, Text: string;
    Attrs: TAttrs;
    OnFocus, OnBlur, OnClick, OnDblClick, OnMouseOver, OnMouseOut, OnMouseDown, OnMouseUp, OnMouseMove,
    OnKeyUp, OnKeyDown, OnChange, OnContextMenu, OnResize, OnScroll, OnCreate, OnDestroy, OnUpdate, OnReady,
    OnBeforeShow, OnAfterShow, OnWriteHistory, OnReadHistory, OnBeforeSubmit, OnAfterSubmit, OnBeforeRefresh,
    OnClose, OnAfterRefresh, OnBeforeDataChange, OnAfterDataChange, OnBeforeDBNavigate, OnAfterDBNavigate,
    OnBeforeDataModeChange, OnAfterDataModeChange, OnBeforePushedOrPulled, OnAfterPushedOrPulled,
    OnBeforeGrowOrShrink, OnAfterGrowOrShrink, OnHyperlinkClick, OnShow, OnOpenForm, OnFileQueued,
    OnFileUploadComplete: TNotifyEvent;
    constructor Create(const AName: string; AParent: TObject);
    procedure SetAttrs(const ACaption: string; ALeft, ATop, AWidth, AHeight: Integer; ADisabled: Boolean;
      ABorderStyle: THTMLBorderStyle; ABorderSides: TBorderSides; ABorderColor: Int64; ABorderWidth: Integer;
      AAlignment: TAlignment; const AVisibility, ACursor: string; AColor: Int64; const AFontName: string;
      AFontSize: Integer; AFontColor: Int64; AFontStyle: TFontStyles; AAlign: TAlign; ATransparent: Boolean;
      ATabOrder: Integer; const ADataField, ADataType: string; AHorizontalPlacement: THorizontalPlacement;
      AVerticalPlacement: TVerticalPlacement; AOpacity: Integer; const AControlID: string);
  end;

  TWebForm = class(TWebControl)
  end;
  TWebWidget = class(TWebControl)
  end;

  Button = class(TWebControl)
    procedure SetupButtonAttrs(ADefault, ADown: Boolean; AGroupIndex: Integer);
  end;
  TextEdit = class(TWebControl)
    procedure SetupTextEditAttrs(AIsPassword: Boolean; AMaxLength: Integer; AMultiLine, ASelectOnFocus: Boolean;
      const AFormat, AMask, AEmptyText: string; ACharCase: TCharCase; const AEmptyChar, AMaskEmptyChar: string);
  end;
  TextLabel = class(TWebControl)
    procedure SetupTextLabelAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean);
  end;
  Container = class(TWebControl)
    procedure SetupContainerAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
  end;
  SubForm = class(TWebControl)
    procedure SetupSubFormAttrs(const AForm: string; ACanGrow: TCanGrow; ACanShrink: Boolean; ABufferLimit: Integer);
  end;
  TWidgetDesigner = class(TWebControl)
  end;

implementation

procedure TAttrs.AddDOMEventHandler(const AEvent: string; AHandler: TNotifyEvent; AOwner: TObject); begin end;
constructor TWebControl.Create(const AName: string; AParent: TObject); begin Name := AName; end;
procedure TWebControl.SetAttrs(const ACaption: string; ALeft, ATop, AWidth, AHeight: Integer; ADisabled: Boolean;
  ABorderStyle: THTMLBorderStyle; ABorderSides: TBorderSides; ABorderColor: Int64; ABorderWidth: Integer;
  AAlignment: TAlignment; const AVisibility, ACursor: string; AColor: Int64; const AFontName: string;
  AFontSize: Integer; AFontColor: Int64; AFontStyle: TFontStyles; AAlign: TAlign; ATransparent: Boolean;
  ATabOrder: Integer; const ADataField, ADataType: string; AHorizontalPlacement: THorizontalPlacement;
  AVerticalPlacement: TVerticalPlacement; AOpacity: Integer; const AControlID: string); begin end;
procedure Button.SetupButtonAttrs(ADefault, ADown: Boolean; AGroupIndex: Integer); begin end;
procedure TextEdit.SetupTextEditAttrs(AIsPassword: Boolean; AMaxLength: Integer; AMultiLine, ASelectOnFocus: Boolean;
  const AFormat, AMask, AEmptyText: string; ACharCase: TCharCase; const AEmptyChar, AMaskEmptyChar: string); begin end;
procedure TextLabel.SetupTextLabelAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean); begin end;
procedure Container.SetupContainerAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
begin end;
procedure SubForm.SetupSubFormAttrs(const AForm: string; ACanGrow: TCanGrow; ACanShrink: Boolean;
  ABufferLimit: Integer); begin end;

end.
