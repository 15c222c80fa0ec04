/* The automation interface for libraries loaded into the environment, in
   plain C: interfaces are tables of functions in the interface's fixed
   method order (the three base methods first), objects are reference
   counted, texts are NUL-terminated UTF-16 that the caller frees with free().
   A library finds the root through the program's export:

     IBRIDE *(*get)(void) = dlsym(RTLD_DEFAULT, "IDEAPI_GetBravelIDE");

   The caller holds the only reference of every object it is given. An
   object refers to what it wraps by name and finds it again on every call:
   once that is gone (the project closed) calls answer 0 or NULL. Main
   thread only. */
#ifndef BRAVEL_IDE_H
#define BRAVEL_IDE_H

#include <stdint.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BRGUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} BRGUID;

typedef uint16_t BRChar;

/* QueryInterface answers 0 and the interface, or 0x80004002 (no such
   interface) and NULL. */
#define BRAVEL_E_NOINTERFACE ((int32_t)0x80004002)

typedef struct IBRIDE IBRIDE;
typedef struct IBRProject IBRProject;
typedef struct IBRProjectItem IBRProjectItem;
typedef struct IBRProjectFolders IBRProjectFolders;
typedef struct IBRPackageSettings IBRPackageSettings;
typedef struct IBRForm IBRForm;
typedef struct IBRControl IBRControl;
typedef struct IBRControlDesigner IBRControlDesigner;
typedef struct IBRContainer IBRContainer;
typedef struct IBRCompositeControl IBRCompositeControl;
typedef struct IBRCtlContainer IBRCtlContainer;
typedef struct IBRCtlButton IBRCtlButton;
typedef struct IBRFont IBRFont;
typedef struct IBRImageEffects IBRImageEffects;
typedef struct IBRImageEffect_Gradient IBRImageEffect_Gradient;
typedef struct IBRControlIcon IBRControlIcon;
typedef struct IBRColorScheme IBRColorScheme;
typedef struct IBRMargins IBRMargins;
typedef struct IBRStrings IBRStrings;
typedef struct IBRDatabaseItem IBRDatabaseItem;
typedef struct IBRList IBRList;
typedef struct ITList ITList;
typedef struct ITStringList ITStringList;

#define BRAVEL_IUNKNOWN_METHODS(T)                                                                          \
  int32_t (*QueryInterface)(T * self, const BRGUID *iid, void **object);                                   \
  uint32_t (*AddRef)(T * self);                                                                             \
  uint32_t (*Release)(T * self);

/* Any object seen through the three base methods its table begins with. */
typedef struct IBRUnknown IBRUnknown;
typedef struct IBRUnknownVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRUnknown)
} IBRUnknownVtbl;
struct IBRUnknown {
  const IBRUnknownVtbl *Vtbl;
};

/* A value of a list of values (IBRList): its kind and what it holds. A
   value holds its own text (UTF-16, NUL-terminated, freed with free()) and
   its own reference of an interface (any object of this header); whoever
   is given a value holds it and empties it with BRValueClear. Integers
   are 64 bits, Booleans 0 or 1; an empty value is one never assigned. */
enum {
  BRAVEL_VALUE_EMPTY = 0,
  BRAVEL_VALUE_INTEGER = 1,
  BRAVEL_VALUE_FLOAT = 2,
  BRAVEL_VALUE_BOOLEAN = 3,
  BRAVEL_VALUE_TEXT = 4,
  BRAVEL_VALUE_INTERFACE = 5
};
typedef struct BRValue {
  int32_t Kind;
  union {
    int64_t Integer;
    double Float;
    int32_t Boolean;
    BRChar *Text;
    IBRUnknown *Interface;
  } Value;
} BRValue;

/* Frees the value's text or releases its interface; the value is empty
   after. */
static inline void BRValueClear(BRValue *value) {
  if (!value)
    return;
  if (value->Kind == BRAVEL_VALUE_TEXT)
    free(value->Value.Text);
  else if (value->Kind == BRAVEL_VALUE_INTERFACE && value->Value.Interface)
    value->Value.Interface->Vtbl->Release(value->Value.Interface);
  value->Kind = BRAVEL_VALUE_EMPTY;
  value->Value.Integer = 0;
}

/* A picture a library owns and lets the environment draw into: the
   device context of the drawing calls. Each pixel is 0xAARRGGBB (not
   premultiplied), as control adapters draw (controls/adapter_abi.h).
   Pixels  the first pixel of the top row.
   Width, Height  in pixels.
   Stride  bytes from the start of one row to the start of the next: a
           multiple of 4, at least 4 * Width.
   The environment draws only inside the picture and keeps no pointer
   once the call returns; a picture of another shape is not drawn on. */
typedef struct BRDeviceContext {
  uint32_t *Pixels;
  int32_t Width;
  int32_t Height;
  int32_t Stride;
} BRDeviceContext;

/* A rectangle in pixels; Right and Bottom lie just outside it. */
typedef struct BRRect {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
} BRRect;

/* IBRColorScheme 1FB92262-24D0-4EE0-80E9-6017063CFF89: whichever colour
   scheme of the environment is current at each call.
   DrawButtonHighLight draws the current scheme's button highlight for
   the visual state into rect of the picture dc: state 0 (normal) draws
   nothing; the others the button face of that state (the gradient of
   palette slots 1012 to 1013), and every state but 3 (active) a one-pixel
   border of slot 1018 inside rect. What lies outside the picture is left
   out; a NULL dc or rect draws nothing. Scripts have no picture of their
   own: their calls (with DC 0) draw nothing. */
typedef struct IBRColorSchemeVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRColorScheme)
  int32_t (*GetPartColor)(IBRColorScheme *self, int32_t part, int32_t state);
  void (*DrawButtonHighLight)(IBRColorScheme *self, BRDeviceContext *dc, const BRRect *rect, int32_t state);
} IBRColorSchemeVtbl;
struct IBRColorScheme {
  const IBRColorSchemeVtbl *Vtbl;
};

/* IBRIDE 3DBB9E2B-C750-41FC-BF92-3CF404FC4BDB; the handles are 0 (no
   platform windows). */
typedef struct IBRIDEVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRIDE)
  uint32_t (*GetApplicationHandle)(IBRIDE *self);
  uint32_t (*GetApplicationIconHandle)(IBRIDE *self);
  uint32_t (*GetMainFormHandle)(IBRIDE *self);
  IBRColorScheme *(*GetCurrentColorScheme)(IBRIDE *self);
  IBRPackageSettings *(*GetPackageSettings)(IBRIDE *self, const BRChar *packageID);
  IBRProject *(*GetCurrentProject)(IBRIDE *self);
} IBRIDEVtbl;
struct IBRIDE {
  const IBRIDEVtbl *Vtbl;
};

/* IBRPackageSettings 854A5C03-92FF-483C-A06A-53AA2EEE71EA: a package's
   settings, kept in the open project's own record under a section named by
   the package's identifier. The outermost BeginWrite checks the record out,
   the matching EndWrite checks it in (saved) and has the project's catalog
   made again; writes outside the bracket change only the project's cached
   settings. An object released inside its bracket closes it. Without a
   project nothing is written and every setting is empty. */
typedef struct IBRPackageSettingsVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRPackageSettings)
  void (*BeginWrite)(IBRPackageSettings *self);
  void (*EndWrite)(IBRPackageSettings *self);
  void (*SetSetting)(IBRPackageSettings *self, const BRChar *name, const BRChar *value);
  BRChar *(*GetSetting)(IBRPackageSettings *self, const BRChar *name);
} IBRPackageSettingsVtbl;
struct IBRPackageSettings {
  const IBRPackageSettingsVtbl *Vtbl;
};

/* IBRStrings 6EB01410-5560-423D-AE3F-2E674DED3719: a list of texts with
   an untyped pointer beside each (the caller's, never freed here),
   name=value pairs and the comma and delimited texts. Free does nothing:
   the object goes with its last Release. A list of its own (a table's
   port and field names) is the object's; the items of a combo or list box
   are the control's live items, so changes show in the control at once
   (they keep no pointers: GetObject answers NULL), and once the control
   or its design is gone every call answers 0, NULL or -1. A call that
   fails (an index outside the list, a file that cannot be read or
   written) changes nothing, answers 0, NULL or -1 and writes its message
   ("List index out of bounds (5)") to the Output panel. The delimiter is
   an ASCII character; another one is refused. */
typedef struct IBRStringsVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRStrings)
  void (*Free)(IBRStrings *self);
  int32_t (*GetCapacity)(IBRStrings *self);
  void (*SetCapacity)(IBRStrings *self, int32_t newCapacity);
  BRChar *(*GetCommaText)(IBRStrings *self);
  void (*SetCommaText)(IBRStrings *self, const BRChar *value);
  int32_t (*GetCount)(IBRStrings *self);
  BRChar (*GetDelimiter)(IBRStrings *self);
  void (*SetDelimiter)(IBRStrings *self, BRChar value);
  BRChar *(*GetDelimitedText)(IBRStrings *self);
  void (*SetDelimitedText)(IBRStrings *self, const BRChar *value);
  BRChar *(*GetName)(IBRStrings *self, int32_t index);
  void *(*GetObject)(IBRStrings *self, int32_t index);
  void (*PutObject)(IBRStrings *self, int32_t index, void *object);
  BRChar *(*GetValue)(IBRStrings *self, const BRChar *name);
  void (*SetValue)(IBRStrings *self, const BRChar *name, const BRChar *value);
  BRChar *(*GetValueFromIndex)(IBRStrings *self, int32_t index);
  void (*SetValueFromIndex)(IBRStrings *self, int32_t index, const BRChar *value);
  BRChar *(*Get)(IBRStrings *self, int32_t index);
  void (*Put)(IBRStrings *self, int32_t index, const BRChar *s);
  BRChar *(*GetTextStr)(IBRStrings *self);
  void (*SetTextStr)(IBRStrings *self, const BRChar *value);
  int32_t (*Add)(IBRStrings *self, const BRChar *s);
  int32_t (*AddObject)(IBRStrings *self, const BRChar *s, void *object);
  void (*BeginUpdate)(IBRStrings *self);
  void (*Clear)(IBRStrings *self);
  void (*Delete)(IBRStrings *self, int32_t index);
  void (*EndUpdate)(IBRStrings *self);
  void (*Exchange)(IBRStrings *self, int32_t index1, int32_t index2);
  int32_t (*IndexOf)(IBRStrings *self, const BRChar *s);
  int32_t (*IndexOfName)(IBRStrings *self, const BRChar *name);
  int32_t (*IndexOfObject)(IBRStrings *self, void *object);
  void (*Insert)(IBRStrings *self, int32_t index, const BRChar *s);
  void (*InsertObject)(IBRStrings *self, int32_t index, const BRChar *s, void *object);
  void (*LoadFromFile)(IBRStrings *self, const BRChar *fileName);
  void (*Move)(IBRStrings *self, int32_t curIndex, int32_t newIndex);
  void (*SaveToFile)(IBRStrings *self, const BRChar *fileName);
} IBRStringsVtbl;
struct IBRStrings {
  const IBRStringsVtbl *Vtbl;
};

/* IBRList EE27364E-AAFE-4A91-A8C1-BC863CEDB624: a list of values, made by
   ITList's Create, its values its own copies: Add, Put and Insert copy
   what they are given (a text copied, an interface referenced again; a
   NULL value is an empty one), Get, First and Last answer a copy the
   caller holds. Free does nothing: the list and its values go with its
   last Release. SetCount grows the list by empty entries or drops the
   entries past the end; Pack removes the entries growing made that were
   never written since. IndexOf and Remove find the first value equal to
   the one given: of the same kind and value (texts letter for letter,
   interfaces the same object), integers and floats compared as numbers.
   A call that fails (an index outside the list, a negative count, First
   or Last of an empty list, a kind no value has) changes nothing,
   answers an empty value or -1 and writes its message ("List index out
   of bounds (5)") to the Output panel. */
typedef struct IBRListVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRList)
  void (*Free)(IBRList *self);
  int32_t (*GetCount)(IBRList *self);
  void (*SetCount)(IBRList *self, int32_t value);
  BRValue (*Get)(IBRList *self, int32_t index);
  void (*Put)(IBRList *self, int32_t index, const BRValue *value);
  int32_t (*Add)(IBRList *self, const BRValue *item);
  void (*Clear)(IBRList *self);
  void (*Delete)(IBRList *self, int32_t index);
  void (*Exchange)(IBRList *self, int32_t index1, int32_t index2);
  BRValue (*First)(IBRList *self);
  int32_t (*IndexOf)(IBRList *self, const BRValue *item);
  void (*Insert)(IBRList *self, int32_t index, const BRValue *item);
  BRValue (*Last)(IBRList *self);
  void (*Move)(IBRList *self, int32_t curIndex, int32_t newIndex);
  int32_t (*Remove)(IBRList *self, const BRValue *item);
  void (*Pack)(IBRList *self);
} IBRListVtbl;
struct IBRList {
  const IBRListVtbl *Vtbl;
};

/* ITList 251A0765-4E18-4C7A-B1D5-6B28EB7CC7DD and ITStringList
   ED70BD86-4461-4D5C-B46F-2CCE809BE97F: the class objects of lists, from
   the program's exports IDEAPI_TList and IDEAPI_TStringList (below);
   Create answers a new empty list of values or of texts. */
typedef struct ITListVtbl {
  BRAVEL_IUNKNOWN_METHODS(ITList)
  IBRList *(*Create)(ITList *self);
} ITListVtbl;
struct ITList {
  const ITListVtbl *Vtbl;
};
typedef struct ITStringListVtbl {
  BRAVEL_IUNKNOWN_METHODS(ITStringList)
  IBRStrings *(*Create)(ITStringList *self);
} ITStringListVtbl;
struct ITStringList {
  const ITStringListVtbl *Vtbl;
};

/* IBRDatabaseItem 4FEE0561-D4C3-4230-A8C3-BF29158F02F1: what a table or
   query item also answers through QueryInterface (and its object answers
   IBRProjectItem and the item's kind marker again). GetPortAndFieldNames answers a new string list
   of the item's fields in the project's database: NAME=NAME for each
   field, _BravelType_NAME=its server-code type (Integer, String ...) and
   _UIDFieldName_ the field that identifies a record (a BRN$GUID field,
   else a table's first primary-key field); an empty list when the
   database cannot describe the item, NULL once the item is gone. */
typedef struct IBRDatabaseItemVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRDatabaseItem)
  IBRStrings *(*GetPortAndFieldNames)(IBRDatabaseItem *self);
} IBRDatabaseItemVtbl;
struct IBRDatabaseItem {
  const IBRDatabaseItemVtbl *Vtbl;
};

/* IBRProjectItem 1DC48231-69D9-4D7C-9B1F-30C238A6CD39; the item-kind
   interfaces (IBRFormItem ...) have no methods of their own and answer
   IBRProjectItem through QueryInterface; a table's or query's item also
   answers IBRDatabaseItem. OpenEditor opens the item's
   editor tab, CloseEditor closes it (a new item unsaved is dropped), Save
   answers whether the item was saved, Load reads it again from the store.
   An item of a page, form or report whose editor is open also answers
   IBRForm through QueryInterface: the form object of its open design (NULL
   and BRAVEL_E_NOINTERFACE while the editor is closed). */
typedef struct IBRProjectItemVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRProjectItem)
  int32_t (*GetItemKind)(IBRProjectItem *self);
  int32_t (*GetOpenEditorMode)(IBRProjectItem *self);
  BRChar *(*GetPackageID)(IBRProjectItem *self);
  void (*OpenEditor)(IBRProjectItem *self);
  void (*CloseEditor)(IBRProjectItem *self);
  int32_t (*EditorIsOpen)(IBRProjectItem *self);
  int32_t (*Save)(IBRProjectItem *self);
  void (*Load)(IBRProjectItem *self);
  int32_t (*IsMiscellaneous)(IBRProjectItem *self);
  int32_t (*HasBrowserCode)(IBRProjectItem *self);
  int32_t (*HasServerCode)(IBRProjectItem *self);
  BRChar *(*GetName)(IBRProjectItem *self);
  int32_t (*GetLanguage)(IBRProjectItem *self);
} IBRProjectItemVtbl;
struct IBRProjectItem {
  const IBRProjectItemVtbl *Vtbl;
};

/* IBRProject 0E98A289-25CB-4CB6-8E7B-C1537A3B98A3 */
typedef struct IBRProjectVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRProject)
  int32_t (*GetTablesCount)(IBRProject *self);
  int32_t (*GetQueriesCount)(IBRProject *self);
  int32_t (*GetWebReportsCount)(IBRProject *self);
  int32_t (*GetWebFormsCount)(IBRProject *self);
  int32_t (*GetWebPagesCount)(IBRProject *self);
  int32_t (*GetModulesCount)(IBRProject *self);
  int32_t (*GetWebMethodsCount)(IBRProject *self);
  int32_t (*GetWidgetsCount)(IBRProject *self);
  IBRProjectItem *(*GetTable)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetQuery)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWebReport)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWebForm)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWebPage)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetModule)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWebMethod)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWidget)(IBRProject *self, int32_t index);
  IBRProjectItem *(*FindItem)(IBRProject *self, const BRChar *name, int32_t withProject);
  IBRProjectFolders *(*Folders)(IBRProject *self);
} IBRProjectVtbl;
struct IBRProject {
  const IBRProjectVtbl *Vtbl;
};

/* IBRProjectFolders 43794BFE-BD85-4E66-962F-00947DDF6EAB, in method order:
   RootFolder, AutoBuildFolder, AutoDeploymentFolder, CacheFolder,
   DebugResourcesRootFolder (the public web root), JavaScriptPublishedFolder,
   LanguagesFolder, LocaleFolder, MetaContentFolder, PackagesFolder,
   ResourcesRootFolder, SourceFolder, ThemeAssetsFolder,
   PalvoRepositoryFolder, WidgetDllFolder. The published-scripts, locale,
   meta-content, source, repository and widget-library folders are none
   of a project here: they give NULL. */
typedef struct IBRProjectFoldersVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRProjectFolders)
  BRChar *(*Folder[15])(IBRProjectFolders *self);
} IBRProjectFoldersVtbl;
struct IBRProjectFolders {
  const IBRProjectFoldersVtbl *Vtbl;
};

/* IBRForm BA4D9B23-82FB-48D4-B467-CDEA88601A73: the open design of a page,
   form or report. Left, Top, Width and Height are the design's content
   (left and top 0), in thousandths of a millimetre; the zoom is the
   surface's, and SetZoomFactor zooms the surface; writes of the position
   and size do nothing yet. The data source, SQL filter and parameters
   (always empty: a form keeps them with its item) and the column values
   are a form's or report's document's, the record and layout values and
   the view mode a form's; Boolean values are 0 or 1, enumerations their
   ordinals (an ordinal that is none of the type is not written). What the
   document lacks (a page has none of them, a report no record or layout
   values) answers 0 or NULL, and its writes do nothing. A write that
   changes a value marks the design modified. GetColumnValue and
   SetColumnValue are in the order ColumnCount, RowSpacing, ColumnSpacing,
   ColumnWidth, ColumnHeight, ColumnLayout, ColumnSameAsDetail,
   GroupKeepTogether, MaxRecordsPerGroup, MaxRecordsPerPage, ViewMode,
   ContentLayout. The form object also answers
   IBRContainer through QueryInterface: a container object over the
   design's top-level controls. */
typedef struct IBRFormVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRForm)
  int32_t (*GetLeft)(IBRForm *self);
  int32_t (*GetTop)(IBRForm *self);
  int32_t (*GetWidth)(IBRForm *self);
  int32_t (*GetHeight)(IBRForm *self);
  double (*GetZoomFactor)(IBRForm *self);
  BRChar *(*GetDataSource)(IBRForm *self);
  BRChar *(*GetSQLFilter)(IBRForm *self);
  BRChar *(*GetParameters)(IBRForm *self);
  int32_t (*GetColumnValue[12])(IBRForm *self); /* ColumnCount ... ContentLayout */
  void (*SetLeft)(IBRForm *self, int32_t value);
  void (*SetTop)(IBRForm *self, int32_t value);
  void (*SetWidth)(IBRForm *self, int32_t value);
  void (*SetHeight)(IBRForm *self, int32_t value);
  void (*SetZoomFactor)(IBRForm *self, double value);
  void (*SetDataSource)(IBRForm *self, const BRChar *value);
  void (*SetSQLFilter)(IBRForm *self, const BRChar *value);
  void (*SetParameters)(IBRForm *self, const BRChar *value);
  void (*SetColumnValue[12])(IBRForm *self, int32_t value); /* ColumnCount ... ContentLayout */
} IBRFormVtbl;
struct IBRForm {
  const IBRFormVtbl *Vtbl;
};

/* IBRControl D88E4965-F590-4EE1-9C64-167308AAC2D7: one control of an open
   design. Positions and sizes are design units (thousandths of a
   millimetre; a web control keeps them on whole pixels, so 2000 reads back
   2117), GetBorderWidth answers pixels whatever is stored, Boolean
   values are 0 or 1, enumerations their ordinals and sets their bit masks.
   An object refers to its control by the item and the names of the design
   parents down to it: once the control, its design or the item is gone,
   or renamed, calls do nothing and answer 0 or NULL. QueryInterface answers the
   interfaces of the control's kind, found from its class up to the first
   kind listed: composite controls IBRContainer and IBRCompositeControl
   (controls written as scripts IBRWidgetControl too), other containers
   IBRContainer, panels IBRContainer and IBRCtlContainer, buttons
   IBRCtlButton, edits IBRCtlEdit, labels IBRCtlLabel, ... (below); a
   drop-down IBRDropDown and no container interface.
   GetClient answers design units; Free deletes the control as the
   designer's Delete does; GetPropertyValue and SetPropertyValue take
   published properties (and Name) as texts, enumerations and sets by
   their value names, a text that is no value of the type changing
   nothing. */
typedef struct IBRControlVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRControl)
  void (*Free)(IBRControl *self);
  int32_t (*GetLeft)(IBRControl *self);
  int32_t (*GetTop)(IBRControl *self);
  int32_t (*GetHeight)(IBRControl *self);
  int32_t (*GetWidth)(IBRControl *self);
  BRChar *(*GetTag)(IBRControl *self);
  void (*SetLeft)(IBRControl *self, int32_t value);
  void (*SetTop)(IBRControl *self, int32_t value);
  void (*SetHeight)(IBRControl *self, int32_t value);
  void (*SetWidth)(IBRControl *self, int32_t value);
  void (*SetTag)(IBRControl *self, const BRChar *value);
  IBRFont *(*GetFont)(IBRControl *self);
  IBRMargins *(*GetPadding)(IBRControl *self);
  IBRImageEffects *(*GetImageEffects)(IBRControl *self);
  BRChar *(*GetCaption)(IBRControl *self);
  void (*SetCaption)(IBRControl *self, const BRChar *value);
  BRChar *(*GetHint)(IBRControl *self);
  void (*SetHint)(IBRControl *self, const BRChar *value);
  int32_t (*GetColor)(IBRControl *self);
  void (*SetColor)(IBRControl *self, int32_t value);
  int32_t (*GetBorderWidth)(IBRControl *self);
  void (*SetBorderWidth)(IBRControl *self, int32_t value);
  int32_t (*GetBorderStyle)(IBRControl *self);
  void (*SetBorderStyle)(IBRControl *self, int32_t value);
  int32_t (*GetBorderSides)(IBRControl *self);
  void (*SetBorderSides)(IBRControl *self, int32_t value);
  int32_t (*GetBorderColor)(IBRControl *self);
  void (*SetBorderColor)(IBRControl *self, int32_t value);
  BRChar *(*GetHyperLink)(IBRControl *self);
  void (*SetHyperLink)(IBRControl *self, const BRChar *value);
  BRChar *(*GetHyperLinkTarget)(IBRControl *self);
  void (*SetHyperLinkTarget)(IBRControl *self, const BRChar *value);
  BRChar *(*GetHyperLinkTitle)(IBRControl *self);
  void (*SetHyperLinkTitle)(IBRControl *self, const BRChar *value);
  int32_t (*GetOpacity)(IBRControl *self);
  void (*SetOpacity)(IBRControl *self, int32_t value);
  int32_t (*GetCursor)(IBRControl *self);
  void (*SetCursor)(IBRControl *self, int32_t value);
  int32_t (*GetEnabled)(IBRControl *self);
  void (*SetEnabled)(IBRControl *self, int32_t value);
  int32_t (*GetVisible)(IBRControl *self);
  void (*SetVisible)(IBRControl *self, int32_t value);
  BRChar *(*GetSharedStyle)(IBRControl *self);
  void (*SetSharedStyle)(IBRControl *self, const BRChar *value);
  int32_t (*GetHorizontalPlacement)(IBRControl *self);
  void (*SetHorizontalPlacement)(IBRControl *self, int32_t value);
  int32_t (*GetVerticalPlacement)(IBRControl *self);
  void (*SetVerticalPlacement)(IBRControl *self, int32_t value);
  int32_t (*GetCanBeSelectedAtDesignTime)(IBRControl *self);
  void (*SetCanBeSelectedAtDesignTime)(IBRControl *self, int32_t value);
  int32_t (*GetDesignTimeOnly)(IBRControl *self);
  void (*SetDesignTimeOnly)(IBRControl *self, int32_t value);
  int32_t (*GetIsDesignVisible)(IBRControl *self);
  void (*SetIsDesignVisible)(IBRControl *self, int32_t value);
  int32_t (*GetUseShadowImageOnDrag)(IBRControl *self);
  void (*SetUseShadowImageOnDrag)(IBRControl *self, int32_t value);
  BRChar *(*GetAllowedEffects)(IBRControl *self);
  void (*SetAllowedEffects)(IBRControl *self, const BRChar *value);
  int32_t (*GetLocked)(IBRControl *self);
  void (*SetLocked)(IBRControl *self, int32_t value);
  int32_t (*GetPartCanBeDeleted)(IBRControl *self);
  void (*SetPartCanBeDeleted)(IBRControl *self, int32_t value);
  int32_t (*GetPartCanBeMovedByUser)(IBRControl *self);
  void (*SetPartCanBeMovedByUser)(IBRControl *self, int32_t value);
  int32_t (*GetPartHasEvents)(IBRControl *self);
  void (*SetPartHasEvents)(IBRControl *self, int32_t value);
  IBRControl *(*GetParentControl)(IBRControl *self);
  IBRForm *(*Owner)(IBRControl *self);
  double (*GetZoomFactor)(IBRControl *self);
  int32_t (*GetLoading)(IBRControl *self);
  int32_t (*GetIsPopupPart)(IBRControl *self);
  void (*SetIsPopupPart)(IBRControl *self, int32_t value);
  IBRControlDesigner *(*GetDesigner)(IBRControl *self);
  void (*BringToFront)(IBRControl *self);
  void (*Invalidate)(IBRControl *self);
  void (*SetBounds)(IBRControl *self, int32_t left, int32_t top, int32_t width, int32_t height);
  void (*SendToBack)(IBRControl *self);
  void (*Show)(IBRControl *self);
  void (*GetClient)(IBRControl *self, int32_t *left, int32_t *top, int32_t *width, int32_t *height);
  void (*Modified)(IBRControl *self);
  BRChar *(*GetPropertyValue)(IBRControl *self, const BRChar *propName);
  void (*SetPropertyValue)(IBRControl *self, const BRChar *propName, const BRChar *propValue);
} IBRControlVtbl;
struct IBRControl {
  const IBRControlVtbl *Vtbl;
};

/* IBRFont 6717E09A-5E1F-4116-8FB1-53A1820FC778: a control's font (its
   themed values); Style is the bit mask of bold 1, italic 2, underline 4,
   strike-out 8. */
typedef struct IBRFontVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRFont)
  int32_t (*GetColor)(IBRFont *self);
  void (*SetColor)(IBRFont *self, int32_t value);
  BRChar *(*GetName)(IBRFont *self);
  void (*SetName)(IBRFont *self, const BRChar *value);
  int32_t (*GetSize)(IBRFont *self);
  void (*SetSize)(IBRFont *self, int32_t value);
  int32_t (*GetStyle)(IBRFont *self);
  void (*SetStyle)(IBRFont *self, int32_t value);
} IBRFontVtbl;
struct IBRFont {
  const IBRFontVtbl *Vtbl;
};

/* IBRControlIcon CD5E5D33-914B-4199-921B-E770C41E3016: a button's icon
   (its themed values); VertAlign 0 top, 1 bottom, 2
   centre; HorzAlign 0 left, 1 right, 2 centre. */
typedef struct IBRControlIconVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRControlIcon)
  int32_t (*GetVertAlign)(IBRControlIcon *self);
  void (*SetVertAlign)(IBRControlIcon *self, int32_t value);
  int32_t (*GetHorzAlign)(IBRControlIcon *self);
  void (*SetHorzAlign)(IBRControlIcon *self, int32_t value);
  int32_t (*GetHorzMargin)(IBRControlIcon *self);
  void (*SetHorzMargin)(IBRControlIcon *self, int32_t value);
  int32_t (*GetVertMargin)(IBRControlIcon *self);
  void (*SetVertMargin)(IBRControlIcon *self, int32_t value);
  BRChar *(*GetPicture)(IBRControlIcon *self);
  void (*SetPicture)(IBRControlIcon *self, const BRChar *value);
} IBRControlIconVtbl;
struct IBRControlIcon {
  const IBRControlIconVtbl *Vtbl;
};

/* IBRImageEffects 4604C0C4-A2D6-4406-A3B6-14194C101257: a control's image
   effects. Clear takes a control's effect away (its states' effects, its
   "Effect" and "Style" values) and repaints it; nothing for a control
   without one. GetEffect answers the transformation of that name of the
   control's effect (such as "GradientTransform") as an
   IBRImageEffect_Gradient, whatever its kind; NULL for a control without
   an effect (none is made) or without such a transformation. */
typedef struct IBRImageEffectsVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRImageEffects)
  void (*Clear)(IBRImageEffects *self);
  void *(*GetEffect)(IBRImageEffects *self, const BRChar *effectName);
} IBRImageEffectsVtbl;
struct IBRImageEffects {
  const IBRImageEffectsVtbl *Vtbl;
};

/* IBRImageEffect_Gradient 40E3A1BC-073D-47A1-BF57-BB3E4930BD23: one
   transformation of a control's effect read as a gradient, read only:
   the start and end colours (0x00BBGGRR, without opacity) and the mode
   (TGradientMode: 0 none, 1 linear vertical, ... 25 diamond). 0 once the
   control or the transformation is gone. */
typedef struct IBRImageEffect_GradientVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRImageEffect_Gradient)
  int32_t (*GetStartColor)(IBRImageEffect_Gradient *self);
  int32_t (*GetEndColor)(IBRImageEffect_Gradient *self);
  int32_t (*GetMode)(IBRImageEffect_Gradient *self);
} IBRImageEffect_GradientVtbl;
struct IBRImageEffect_Gradient {
  const IBRImageEffect_GradientVtbl *Vtbl;
};

/* IBRMargins BB65E9BC-839F-4BA5-B8DD-AB3653BB8F44: a control's padding, in
   pixels. */
typedef struct IBRMarginsVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRMargins)
  int32_t (*GetLeft)(IBRMargins *self);
  void (*SetLeft)(IBRMargins *self, int32_t value);
  int32_t (*GetTop)(IBRMargins *self);
  void (*SetTop)(IBRMargins *self, int32_t value);
  int32_t (*GetRight)(IBRMargins *self);
  void (*SetRight)(IBRMargins *self, int32_t value);
  int32_t (*GetBottom)(IBRMargins *self);
  void (*SetBottom)(IBRMargins *self, int32_t value);
} IBRMarginsVtbl;
struct IBRMargins {
  const IBRMarginsVtbl *Vtbl;
};

/* IBRControlDesigner 84B29D57-FB9E-4C0F-963E-8B66314569C2 */
typedef struct IBRControlDesignerVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRControlDesigner)
  void (*SelectComponent)(IBRControlDesigner *self);
} IBRControlDesignerVtbl;
struct IBRControlDesigner {
  const IBRControlDesignerVtbl *Vtbl;
};

/* IBRContainer 6A2B2EE0-E026-46A3-8BBD-8449A9CECE3C. GetChild answers NULL
   for an index outside the children; CreateControl answers NULL for a
   class name no control class is registered under (scripts get "Class %s
   not found"). GetChildList empties the list it is given, then adds
   the control object of each child in the children's order as an
   interface value, through the list's own table (so any object with
   IBRList's table will do); nothing once the container is gone. */
typedef struct IBRContainerVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRContainer)
  int32_t (*GetChildCount)(IBRContainer *self);
  IBRControl *(*GetChild)(IBRContainer *self, int32_t index);
  int32_t (*GetLayout)(IBRContainer *self);
  void (*SetLayout)(IBRContainer *self, int32_t value);
  int32_t (*GetCanAcceptControls)(IBRContainer *self);
  void (*SetCanAcceptControls)(IBRContainer *self, int32_t value);
  IBRControl *(*CreateControl)(IBRContainer *self, const BRChar *className);
  void (*GetChildList)(IBRContainer *self, IBRList *list);
} IBRContainerVtbl;
struct IBRContainer {
  const IBRContainerVtbl *Vtbl;
};

/* IBRCompositeControl 2B7D1400-2BD1-4868-9F21-035538D91998 */
typedef struct IBRCompositeControlVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCompositeControl)
  IBRControl *(*CreatePart)(IBRCompositeControl *self, const BRChar *className, const BRChar *id);
  IBRControl *(*GetPartByID)(IBRCompositeControl *self, const BRChar *id);
} IBRCompositeControlVtbl;
struct IBRCompositeControl {
  const IBRCompositeControlVtbl *Vtbl;
};

/* IBRCtlContainer B4635A89-1AA0-4AC1-9B51-88D23F0E0159 (a panel); CanGrow
   is 0 Yes, 1 No, 2 Scroll. */
typedef struct IBRCtlContainerVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlContainer)
  int32_t (*GetCanGrow)(IBRCtlContainer *self);
  void (*SetCanGrow)(IBRCtlContainer *self, int32_t value);
  int32_t (*GetCanShrink)(IBRCtlContainer *self);
  void (*SetCanShrink)(IBRCtlContainer *self, int32_t value);
  int32_t (*GetShrinkOnHide)(IBRCtlContainer *self);
  void (*SetShrinkOnHide)(IBRCtlContainer *self, int32_t value);
} IBRCtlContainerVtbl;
struct IBRCtlContainer {
  const IBRCtlContainerVtbl *Vtbl;
};

/* IBRCtlButton 08290D2F-A67B-4689-B547-DFDB055359C4 */
typedef struct IBRCtlButtonVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlButton)
  int32_t (*GetDown)(IBRCtlButton *self);
  void (*SetDown)(IBRCtlButton *self, int32_t value);
  int32_t (*GetGroupIndex)(IBRCtlButton *self);
  void (*SetGroupIndex)(IBRCtlButton *self, int32_t value);
  int32_t (*GetTabOrder)(IBRCtlButton *self);
  void (*SetTabOrder)(IBRCtlButton *self, int32_t value);
  int32_t (*GetDefault)(IBRCtlButton *self);
  void (*SetDefault)(IBRCtlButton *self, int32_t value);
  IBRControlIcon *(*GetIcon)(IBRCtlButton *self);
} IBRCtlButtonVtbl;
struct IBRCtlButton {
  const IBRCtlButtonVtbl *Vtbl;
};

/* IBRWidgetControl B3A1A477-9D55-458A-B2E6-1D8EE8926C40: a control
   written as a script. */
typedef struct IBRWidgetControl IBRWidgetControl;
typedef struct IBRWidgetControlVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRWidgetControl)
  void (*SetDisableMoving)(IBRWidgetControl *self, int32_t value);
  void (*SetDisableSizing)(IBRWidgetControl *self, int32_t value);
} IBRWidgetControlVtbl;
struct IBRWidgetControl {
  const IBRWidgetControlVtbl *Vtbl;
};

/* The interfaces of the other control kinds, each the Get and Set pairs of
   the control's published properties in the interface's method order
   (a property the control does not publish answers 0 or NULL). A combo
   or list box's GetItems answers an IBRStrings over its live items, a
   drop-down's GetButton and GetContainer the control objects of its button
   and drop container parts, its GetIcon and GetArrowIcon the icons of its
   button part and of its split button; the named values of a flash movie's variables and of a
   sub-form's parameters answer NULL or nothing; Rerender does nothing.
   Identifiers: IBRCtlCheckbox 967AE4C8-D47C-49C7-88CC-508285ADBA76,
   IBRCtlCombobox 3A797D27-9B65-4CBF-9B08-7CB16C9F9774,
   IBRCtlDateTimeEdit 8586EB60-4964-4E4F-9414-B576827BEE87,
   IBRCtlEdit F28FB7A7-27D9-4297-B438-E76F277F48AF,
   IBRCtlFlash 2C04F207-5846-4CE2-A6F4-501E8370C386,
   IBRCtlImage 0FC881F6-2184-4257-8CFE-41C5A319CA79,
   IBRCtlLabel B75167AB-019E-4D87-B160-0AB0C0188985,
   IBRCtlListBox 9849C434-EC58-477A-8B24-C30EACAAE80A,
   IBRCtlProgressBar 8D75728A-0BC1-4D75-9E8A-3CEB66C031F2,
   IBRCtlRadioButton B48ED328-17FC-459C-AB9C-77F1A96DB8CF,
   IBRCtlSubForm 70766999-A24E-4238-A017-B419C4E346C6,
   IBRCtlSubReport D33D718F-E61E-4250-B4A8-35D5C126A41C,
   IBRCtlTimer F1C46190-C9E2-4501-8370-1C0987079CFF,
   IBRDropDown 7E75B4CB-008A-4823-98C7-951589320A67. */
typedef struct IBRCtlCheckbox IBRCtlCheckbox;
typedef struct IBRCtlCombobox IBRCtlCombobox;
typedef struct IBRCtlDateTimeEdit IBRCtlDateTimeEdit;
typedef struct IBRCtlEdit IBRCtlEdit;
typedef struct IBRCtlFlash IBRCtlFlash;
typedef struct IBRCtlImage IBRCtlImage;
typedef struct IBRCtlLabel IBRCtlLabel;
typedef struct IBRCtlListBox IBRCtlListBox;
typedef struct IBRCtlProgressBar IBRCtlProgressBar;
typedef struct IBRCtlRadioButton IBRCtlRadioButton;
typedef struct IBRCtlSubForm IBRCtlSubForm;
typedef struct IBRCtlSubReport IBRCtlSubReport;
typedef struct IBRCtlTimer IBRCtlTimer;
typedef struct IBRDropDown IBRDropDown;

typedef struct IBRCtlCheckboxVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlCheckbox)
  int32_t (*GetChecked)(IBRCtlCheckbox *self);
  void (*SetChecked)(IBRCtlCheckbox *self, int32_t value);
  int32_t (*GetTabOrder)(IBRCtlCheckbox *self);
  void (*SetTabOrder)(IBRCtlCheckbox *self, int32_t value);
  BRChar *(*GetDataField)(IBRCtlCheckbox *self);
  void (*SetDataField)(IBRCtlCheckbox *self, const BRChar *value);
  int32_t (*GetCanGrow)(IBRCtlCheckbox *self);
  void (*SetCanGrow)(IBRCtlCheckbox *self, int32_t value);
  int32_t (*GetCanShrink)(IBRCtlCheckbox *self);
  void (*SetCanShrink)(IBRCtlCheckbox *self, int32_t value);
} IBRCtlCheckboxVtbl;
struct IBRCtlCheckbox {
  const IBRCtlCheckboxVtbl *Vtbl;
};

typedef struct IBRCtlComboboxVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlCombobox)
  int32_t (*GetAutoFilter)(IBRCtlCombobox *self);
  void (*SetAutoFilter)(IBRCtlCombobox *self, int32_t value);
  int32_t (*GetAutoComplete)(IBRCtlCombobox *self);
  void (*SetAutoComplete)(IBRCtlCombobox *self, int32_t value);
  int32_t (*GetAutoCompleteDelay)(IBRCtlCombobox *self);
  void (*SetAutoCompleteDelay)(IBRCtlCombobox *self, int32_t value);
  int32_t (*GetAutoDropDown)(IBRCtlCombobox *self);
  void (*SetAutoDropDown)(IBRCtlCombobox *self, int32_t value);
  int32_t (*GetStyle)(IBRCtlCombobox *self);
  void (*SetStyle)(IBRCtlCombobox *self, int32_t value);
  IBRStrings *(*GetItems)(IBRCtlCombobox *self);
  int32_t (*GetSorted)(IBRCtlCombobox *self);
  void (*SetSorted)(IBRCtlCombobox *self, int32_t value);
  int32_t (*GetItemIndex)(IBRCtlCombobox *self);
  void (*SetItemIndex)(IBRCtlCombobox *self, int32_t value);
  BRChar *(*GetDataField)(IBRCtlCombobox *self);
  void (*SetDataField)(IBRCtlCombobox *self, const BRChar *value);
  BRChar *(*GetLookupDataSource)(IBRCtlCombobox *self);
  void (*SetLookupDataSource)(IBRCtlCombobox *self, const BRChar *value);
  BRChar *(*GetLookupDataField)(IBRCtlCombobox *self);
  void (*SetLookupDataField)(IBRCtlCombobox *self, const BRChar *value);
  BRChar *(*GetLookupTextField)(IBRCtlCombobox *self);
  void (*SetLookupTextField)(IBRCtlCombobox *self, const BRChar *value);
  int32_t (*GetLookupMaxRecords)(IBRCtlCombobox *self);
  void (*SetLookupMaxRecords)(IBRCtlCombobox *self, int32_t value);
} IBRCtlComboboxVtbl;
struct IBRCtlCombobox {
  const IBRCtlComboboxVtbl *Vtbl;
};

typedef struct IBRCtlDateTimeEditVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlDateTimeEdit)
  int32_t (*GetMode)(IBRCtlDateTimeEdit *self);
  void (*SetMode)(IBRCtlDateTimeEdit *self, int32_t value);
  int32_t (*GetFormat)(IBRCtlDateTimeEdit *self);
  void (*SetFormat)(IBRCtlDateTimeEdit *self, int32_t value);
  BRChar *(*GetDataField)(IBRCtlDateTimeEdit *self);
  void (*SetDataField)(IBRCtlDateTimeEdit *self, const BRChar *value);
  int32_t (*GetReadOnly)(IBRCtlDateTimeEdit *self);
  void (*SetReadOnly)(IBRCtlDateTimeEdit *self, int32_t value);
} IBRCtlDateTimeEditVtbl;
struct IBRCtlDateTimeEdit {
  const IBRCtlDateTimeEditVtbl *Vtbl;
};

typedef struct IBRCtlEditVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlEdit)
  BRChar *(*GetText)(IBRCtlEdit *self);
  void (*SetText)(IBRCtlEdit *self, const BRChar *value);
  int32_t (*GetIsPassword)(IBRCtlEdit *self);
  void (*SetIsPassword)(IBRCtlEdit *self, int32_t value);
  int32_t (*GetReadOnly)(IBRCtlEdit *self);
  void (*SetReadOnly)(IBRCtlEdit *self, int32_t value);
  int32_t (*GetMaxLength)(IBRCtlEdit *self);
  void (*SetMaxLength)(IBRCtlEdit *self, int32_t value);
  int32_t (*GetTabOrder)(IBRCtlEdit *self);
  void (*SetTabOrder)(IBRCtlEdit *self, int32_t value);
  BRChar *(*GetDataField)(IBRCtlEdit *self);
  void (*SetDataField)(IBRCtlEdit *self, const BRChar *value);
  int32_t (*GetMultiLine)(IBRCtlEdit *self);
  void (*SetMultiLine)(IBRCtlEdit *self, int32_t value);
  int32_t (*GetWordWrap)(IBRCtlEdit *self);
  void (*SetWordWrap)(IBRCtlEdit *self, int32_t value);
  int32_t (*GetSelectOnFocus)(IBRCtlEdit *self);
  void (*SetSelectOnFocus)(IBRCtlEdit *self, int32_t value);
  BRChar *(*GetFormat)(IBRCtlEdit *self);
  void (*SetFormat)(IBRCtlEdit *self, const BRChar *value);
} IBRCtlEditVtbl;
struct IBRCtlEdit {
  const IBRCtlEditVtbl *Vtbl;
};

typedef struct IBRCtlFlashVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlFlash)
  BRChar *(*GetSource)(IBRCtlFlash *self);
  void (*SetSource)(IBRCtlFlash *self, const BRChar *value);
  BRChar *(*GetFlashVar)(IBRCtlFlash *self, const BRChar *name);
  void (*SetFlashVar)(IBRCtlFlash *self, const BRChar *name, const BRChar *value);
  BRChar *(*GetClassID)(IBRCtlFlash *self);
  void (*SetClassID)(IBRCtlFlash *self, const BRChar *value);
  BRChar *(*GetCodeBase)(IBRCtlFlash *self);
  void (*SetCodeBase)(IBRCtlFlash *self, const BRChar *value);
  BRChar *(*GetPlugInPage)(IBRCtlFlash *self);
  void (*SetPluginPage)(IBRCtlFlash *self, const BRChar *value);
  BRChar *(*GetDataField)(IBRCtlFlash *self);
  void (*SetDataField)(IBRCtlFlash *self, const BRChar *value);
  int32_t (*GetLiveConnect)(IBRCtlFlash *self);
  void (*SetLiveConnect)(IBRCtlFlash *self, int32_t value);
  int32_t (*GetPlayOnLoad)(IBRCtlFlash *self);
  void (*SetPlayOnLoad)(IBRCtlFlash *self, int32_t value);
  int32_t (*GetLoop)(IBRCtlFlash *self);
  void (*SetLoop)(IBRCtlFlash *self, int32_t value);
  int32_t (*GetFullMenu)(IBRCtlFlash *self);
  void (*SetFullMenu)(IBRCtlFlash *self, int32_t value);
  int32_t (*GetQuality)(IBRCtlFlash *self);
  void (*SetQuality)(IBRCtlFlash *self, int32_t value);
  int32_t (*GetScale)(IBRCtlFlash *self);
  void (*SetScale)(IBRCtlFlash *self, int32_t value);
  int32_t (*GetMode)(IBRCtlFlash *self);
  void (*SetMode)(IBRCtlFlash *self, int32_t value);
  BRChar *(*GetFlashVars)(IBRCtlFlash *self);
  void (*SetFlashVars)(IBRCtlFlash *self, const BRChar *value);
  void (*Rerender)(IBRCtlFlash *self);
} IBRCtlFlashVtbl;
struct IBRCtlFlash {
  const IBRCtlFlashVtbl *Vtbl;
};

typedef struct IBRCtlImageVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlImage)
  int32_t (*GetBundled)(IBRCtlImage *self);
  void (*SetBundled)(IBRCtlImage *self, int32_t value);
  int32_t (*GetStretch)(IBRCtlImage *self);
  void (*SetStretch)(IBRCtlImage *self, int32_t value);
  int32_t (*GetStretchMode)(IBRCtlImage *self);
  void (*SetStretchMode)(IBRCtlImage *self, int32_t value);
  BRChar *(*GetPicture)(IBRCtlImage *self);
  void (*SetPicture)(IBRCtlImage *self, const BRChar *value);
  BRChar *(*GetDataField)(IBRCtlImage *self);
  void (*SetDataField)(IBRCtlImage *self, const BRChar *value);
  int32_t (*GetTabOrder)(IBRCtlImage *self);
  void (*SetTabOrder)(IBRCtlImage *self, int32_t value);
} IBRCtlImageVtbl;
struct IBRCtlImage {
  const IBRCtlImageVtbl *Vtbl;
};

typedef struct IBRCtlLabelVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlLabel)
  int32_t (*GetCanGrow)(IBRCtlLabel *self);
  void (*SetCanGrow)(IBRCtlLabel *self, int32_t value);
  int32_t (*GetCanShrink)(IBRCtlLabel *self);
  void (*SetCanShrink)(IBRCtlLabel *self, int32_t value);
  BRChar *(*GetDataField)(IBRCtlLabel *self);
  void (*SetDataField)(IBRCtlLabel *self, const BRChar *value);
  int32_t (*GetWordWrap)(IBRCtlLabel *self);
  void (*SetWordWrap)(IBRCtlLabel *self, int32_t value);
  int32_t (*GetAlignment)(IBRCtlLabel *self);
  void (*SetAlignment)(IBRCtlLabel *self, int32_t value);
  int32_t (*GetTransparent)(IBRCtlLabel *self);
  void (*SetTransparent)(IBRCtlLabel *self, int32_t value);
  int32_t (*GetTabOrder)(IBRCtlLabel *self);
  void (*SetTabOrder)(IBRCtlLabel *self, int32_t value);
} IBRCtlLabelVtbl;
struct IBRCtlLabel {
  const IBRCtlLabelVtbl *Vtbl;
};

typedef struct IBRCtlListBoxVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlListBox)
  IBRStrings *(*GetItems)(IBRCtlListBox *self);
  int32_t (*GetMultiSelect)(IBRCtlListBox *self);
  void (*SetMultiSelect)(IBRCtlListBox *self, int32_t value);
  int32_t (*GetTabOrder)(IBRCtlListBox *self);
  void (*SetTabOrder)(IBRCtlListBox *self, int32_t value);
  BRChar *(*GetDataField)(IBRCtlListBox *self);
  void (*SetDataField)(IBRCtlListBox *self, const BRChar *value);
  int32_t (*GetSorted)(IBRCtlListBox *self);
  void (*SetSorted)(IBRCtlListBox *self, int32_t value);
} IBRCtlListBoxVtbl;
struct IBRCtlListBox {
  const IBRCtlListBoxVtbl *Vtbl;
};

typedef struct IBRCtlProgressBarVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlProgressBar)
  int32_t (*GetMinPosition)(IBRCtlProgressBar *self);
  void (*SetMinPosition)(IBRCtlProgressBar *self, int32_t value);
  int32_t (*GetMaxPosition)(IBRCtlProgressBar *self);
  void (*SetMaxPosition)(IBRCtlProgressBar *self, int32_t value);
  int32_t (*GetPosition)(IBRCtlProgressBar *self);
  void (*SetPosition)(IBRCtlProgressBar *self, int32_t value);
} IBRCtlProgressBarVtbl;
struct IBRCtlProgressBar {
  const IBRCtlProgressBarVtbl *Vtbl;
};

typedef struct IBRCtlRadioButtonVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlRadioButton)
  int32_t (*GetTabOrder)(IBRCtlRadioButton *self);
  void (*SetTabOrder)(IBRCtlRadioButton *self, int32_t value);
  int32_t (*GetChecked)(IBRCtlRadioButton *self);
  void (*SetChecked)(IBRCtlRadioButton *self, int32_t value);
  int32_t (*GetCanGrow)(IBRCtlRadioButton *self);
  void (*SetCanGrow)(IBRCtlRadioButton *self, int32_t value);
  int32_t (*GetCanShrink)(IBRCtlRadioButton *self);
  void (*SetCanShrink)(IBRCtlRadioButton *self, int32_t value);
} IBRCtlRadioButtonVtbl;
struct IBRCtlRadioButton {
  const IBRCtlRadioButtonVtbl *Vtbl;
};

typedef struct IBRCtlSubFormVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlSubForm)
  BRChar *(*GetForm)(IBRCtlSubForm *self);
  void (*SetForm)(IBRCtlSubForm *self, const BRChar *value);
  int32_t (*GetFormBufferLimit)(IBRCtlSubForm *self);
  void (*SetFormBufferLimit)(IBRCtlSubForm *self, int32_t value);
  BRChar *(*GetParameters)(IBRCtlSubForm *self);
  void (*SetParameters)(IBRCtlSubForm *self, const BRChar *value);
  int32_t (*GetCanGrow)(IBRCtlSubForm *self);
  void (*SetCanGrow)(IBRCtlSubForm *self, int32_t value);
  int32_t (*GetCanShrink)(IBRCtlSubForm *self);
  void (*SetCanShrink)(IBRCtlSubForm *self, int32_t value);
  BRChar *(*GetParamValue)(IBRCtlSubForm *self, const BRChar *name);
  void (*SetParamValue)(IBRCtlSubForm *self, const BRChar *name, const BRChar *value);
} IBRCtlSubFormVtbl;
struct IBRCtlSubForm {
  const IBRCtlSubFormVtbl *Vtbl;
};

typedef struct IBRCtlSubReportVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlSubReport)
  int32_t (*GetCanGrow)(IBRCtlSubReport *self);
  void (*SetCanGrow)(IBRCtlSubReport *self, int32_t value);
  int32_t (*GetCanShrink)(IBRCtlSubReport *self);
  void (*SetCanShrink)(IBRCtlSubReport *self, int32_t value);
  BRChar *(*GetReport)(IBRCtlSubReport *self);
  void (*SetReport)(IBRCtlSubReport *self, const BRChar *value);
} IBRCtlSubReportVtbl;
struct IBRCtlSubReport {
  const IBRCtlSubReportVtbl *Vtbl;
};

typedef struct IBRCtlTimerVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRCtlTimer)
  int32_t (*GetEnabled)(IBRCtlTimer *self);
  void (*SetEnabled)(IBRCtlTimer *self, int32_t value);
  int32_t (*GetInterval)(IBRCtlTimer *self);
  void (*SetInterval)(IBRCtlTimer *self, int32_t value);
} IBRCtlTimerVtbl;
struct IBRCtlTimer {
  const IBRCtlTimerVtbl *Vtbl;
};

typedef struct IBRDropDownVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRDropDown)
  IBRControl *(*GetButton)(IBRDropDown *self);
  IBRControl *(*GetContainer)(IBRDropDown *self);
  int32_t (*GetDown)(IBRDropDown *self);
  void (*SetDown)(IBRDropDown *self, int32_t value);
  int32_t (*GetFloating)(IBRDropDown *self);
  void (*SetFloating)(IBRDropDown *self, int32_t value);
  int32_t (*GetPopupPosition)(IBRDropDown *self);
  void (*SetPopupPosition)(IBRDropDown *self, int32_t value);
  int32_t (*GetPopupAlignment)(IBRDropDown *self);
  void (*SetPopupAlignment)(IBRDropDown *self, int32_t value);
  int32_t (*GetButtonStyle)(IBRDropDown *self);
  void (*SetButtonStyle)(IBRDropDown *self, int32_t value);
  int32_t (*GetDropOnMouseOver)(IBRDropDown *self);
  void (*SetDropOnMouseOver)(IBRDropDown *self, int32_t value);
  int32_t (*GetCanGrow)(IBRDropDown *self);
  void (*SetCanGrow)(IBRDropDown *self, int32_t value);
  int32_t (*GetCanShrink)(IBRDropDown *self);
  void (*SetCanShrink)(IBRDropDown *self, int32_t value);
  IBRControlIcon *(*GetIcon)(IBRDropDown *self);
  IBRControlIcon *(*GetArrowIcon)(IBRDropDown *self);
} IBRDropDownVtbl;
struct IBRDropDown {
  const IBRDropDownVtbl *Vtbl;
};

/* The program's exports: the root, and the class objects of the lists a
   library makes of its own; each call answers a new object. */
IBRIDE *IDEAPI_GetBravelIDE(void);
ITList *IDEAPI_TList(void);
ITStringList *IDEAPI_TStringList(void);

#ifdef __cplusplus
}
#endif

#endif
