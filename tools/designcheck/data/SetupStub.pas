{ The setup routines of the standard controls as the emitted creation code
  calls them, for compiling emitted lines with fpc (designcheck emit). }
unit SetupStub;

{$mode delphi}

interface

type
  TCanGrow = (Yes, No, Scroll);
  TCharCase = (ccNoChange, ccLowerCase, ccUpperCase);
  TComboStyle = (csDropDown, csDropDownList);
  TButtonStyle = (bsButton, bsDropDown, bsSplitButton);
  TPopupPosition = (ppLeft, ppTop, ppRight, ppBottom);
  TDropAlignment = (paPopupNear, paPopupCenter, paPopupFar);
  TStretchMode = (smFitX, smFitY, smFitXY);
  TLayout = (lAbsolute, lFlow, lHorzFlow, lVertFlow);
  TDateTimeMode = (eTimeStamp, eTime, eDate);
  TBandType = (btDocumentHeader, btPageHeader, btGroupHeader9, btGroupHeader8, btGroupHeader7, btGroupHeader6,
    btGroupHeader5, btGroupHeader4, btGroupHeader3, btGroupHeader2, btGroupHeader1, btGroupHeader0,
    btDetail, btDetailEditable, btGroupFooter0, btGroupFooter1, btGroupFooter2, btGroupFooter3,
    btGroupFooter4, btGroupFooter5, btGroupFooter6, btGroupFooter7, btGroupFooter8, btGroupFooter9,
    btPageFooter, btDocumentFooter);
  TDateTimeFormat = (dfLong, dfMedium, dfShort, dfShortMMDDYYYY);
  TPageOrientation = (poHorizontal, poVertical);

  Button = class
    procedure SetupButtonAttrs(ADefault, ADown: Boolean; AGroupIndex: Integer);
  end;
  TextEdit = class
    procedure SetupTextEditAttrs(AIsPassword: Boolean; AMaxLength: Integer; AMultiLine, ASelectOnFocus: Boolean;
      const AFormat, AMask, AEmptyText: string; ACharCase: TCharCase; const AEmptyChar, AMaskEmptyChar: string);
  end;
  MaskEdit = TextEdit;
  TextLabel = class
    procedure SetupTextLabelAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean);
  end;
  CheckBox = class
    procedure SetupCheckBoxAttrs(AChecked: Boolean; ACanGrow: TCanGrow; ACanShrink: Boolean);
  end;
  OptionButton = class
    procedure SetupOptionButtonAttrs(AChecked: Boolean; ACanGrow: TCanGrow; ACanShrink: Boolean);
  end;
  ListBox = class
    procedure SetupListBoxAttrs(const AItems: string; AMultiSelect: Boolean);
  end;
  ComboBox = class
    procedure SetupComboBoxAttrs(AAutoFilter, AAutoComplete, AAutoDropDown: Boolean; AAutoCompleteDelay: Integer;
      AStyle: TComboStyle; const ALookupDataSource, ALookupTextField, ALookupDataField: string);
  end;
  DropDown = class
    procedure SetupDropDownAttrs(AButtonStyle: TButtonStyle; ADropOnMouseOver, AFloating: Boolean;
      APopupPosition: TPopupPosition; APopupAlignment: TDropAlignment);
  end;
  ProgressBar = class
    procedure SetupProgressBarAttrs(AMinPosition, AMaxPosition, APosition: Integer);
  end;
  Rectangle = class
  end;
  Image = class
    procedure SetupImageAttrs(const APicture: string; AStretch, ABundled: Boolean; AStretchMode: TStretchMode);
  end;
  Flash = class
    procedure SetupFlashAttrs(const AMovie: string);
  end;
  Timer = class
    procedure SetupTimerAttrs(AEnabled: Boolean; AInterval: Cardinal; const AControlID: string);
  end;
  Container = class
    procedure SetupContainerAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
  end;
  TabControl = class
    procedure SetupTabControlAttrs(const AActivePage: string; ACanGrow: TCanGrow; ACanShrink, AHideTabs: Boolean;
      ATabHeight: Integer);
  end;
  TabSheet = class
  end;
  TabButton = class
    procedure SetupTabButtonAttrs(const ATabSheet: string);
  end;
  Calendar = class
  end;
  DateTimeEdit = class
    procedure SetupDateTimeEditAttrs(AMode: TDateTimeMode; AFormat: TDateTimeFormat; AReadOnly: Boolean);
  end;
  Band = class
    procedure SetupBandAttrs(const ABackgndImage: string; AKind: TBandType; const ANavigationBar: string;
      ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout);
  end;
  SubForm = class
    procedure SetupSubFormAttrs(const AForm: string; ACanGrow: TCanGrow; ACanShrink: Boolean; ABufferLimit: Integer);
  end;
  SubMenuBar = class
    procedure SetupSubMenuBarAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout);
  end;
  MenuBar = class
    procedure SetupMenuBarAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout);
  end;
  ContainerSet = class
    procedure SetupContainerSetAttrs(AActivePageIndex: Integer; AAnimateScroll, AInfiniteLoop: Boolean;
      APageOrientation: TPageOrientation);
  end;
  ContainerSetRibbon = class
  end;
  ContainerSetPage = class
    procedure SetupContainerSetPageAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
  end;
  FileUploader = class
  end;

implementation

procedure Button.SetupButtonAttrs(ADefault, ADown: Boolean; AGroupIndex: Integer); begin end;
procedure TextEdit.SetupTextEditAttrs(AIsPassword: Boolean; AMaxLength: Integer; AMultiLine, ASelectOnFocus: Boolean;
  const AFormat, AMask, AEmptyText: string; ACharCase: TCharCase; const AEmptyChar, AMaskEmptyChar: string); begin end;
procedure TextLabel.SetupTextLabelAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean); begin end;
procedure CheckBox.SetupCheckBoxAttrs(AChecked: Boolean; ACanGrow: TCanGrow; ACanShrink: Boolean); begin end;
procedure OptionButton.SetupOptionButtonAttrs(AChecked: Boolean; ACanGrow: TCanGrow; ACanShrink: Boolean); begin end;
procedure ListBox.SetupListBoxAttrs(const AItems: string; AMultiSelect: Boolean); begin end;
procedure ComboBox.SetupComboBoxAttrs(AAutoFilter, AAutoComplete, AAutoDropDown: Boolean; AAutoCompleteDelay: Integer;
  AStyle: TComboStyle; const ALookupDataSource, ALookupTextField, ALookupDataField: string); begin end;
procedure DropDown.SetupDropDownAttrs(AButtonStyle: TButtonStyle; ADropOnMouseOver, AFloating: Boolean;
  APopupPosition: TPopupPosition; APopupAlignment: TDropAlignment); begin end;
procedure ProgressBar.SetupProgressBarAttrs(AMinPosition, AMaxPosition, APosition: Integer); begin end;
procedure Image.SetupImageAttrs(const APicture: string; AStretch, ABundled: Boolean; AStretchMode: TStretchMode); begin end;
procedure Flash.SetupFlashAttrs(const AMovie: string); begin end;
procedure Timer.SetupTimerAttrs(AEnabled: Boolean; AInterval: Cardinal; const AControlID: string); begin end;
procedure Container.SetupContainerAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
begin end;
procedure TabControl.SetupTabControlAttrs(const AActivePage: string; ACanGrow: TCanGrow; ACanShrink, AHideTabs: Boolean;
  ATabHeight: Integer); begin end;
procedure TabButton.SetupTabButtonAttrs(const ATabSheet: string); begin end;
procedure DateTimeEdit.SetupDateTimeEditAttrs(AMode: TDateTimeMode; AFormat: TDateTimeFormat; AReadOnly: Boolean);
begin end;
procedure Band.SetupBandAttrs(const ABackgndImage: string; AKind: TBandType; const ANavigationBar: string;
  ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout); begin end;
procedure SubForm.SetupSubFormAttrs(const AForm: string; ACanGrow: TCanGrow; ACanShrink: Boolean;
  ABufferLimit: Integer); begin end;
procedure SubMenuBar.SetupSubMenuBarAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout); begin end;
procedure MenuBar.SetupMenuBarAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout); begin end;
procedure ContainerSet.SetupContainerSetAttrs(AActivePageIndex: Integer; AAnimateScroll, AInfiniteLoop: Boolean;
  APageOrientation: TPageOrientation); begin end;
procedure ContainerSetPage.SetupContainerSetPageAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean;
  ALayout: TLayout); begin end;

end.
