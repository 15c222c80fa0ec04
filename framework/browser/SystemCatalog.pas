{ The application's start in the browser: the form (or page address) it
  opens with, the factories of its forms and web methods, the catalog of its
  tables, queries, pages and data sources, and the start itself, which the
  browser programme's main body calls.

  Declarations only: the JavaScript run-time library's file systemcatalog.js
  implements them under these names. }
unit SystemCatalog; ['External=systemcatalog'];

interface

uses
  SystemClasses, SystemWebMethod, SystemForm;

type
  { How a field looks up its value in a related table. }
  TLookupKind = (frkNone, frkRelationship, frkLookup); ['External=systemcatalog'];
  { A field's data type as the catalog names it. }
  TGenericDataType = (gdtYesNo, gdtText, gdtInteger, gdtSmallInt, gdtBigInt, gdtSingle, gdtDouble,
    gdtFixedDecimal, gdtCurrency, gdtDate, gdtTimeStamp, gdtTime, gdtTimeStampFloat, gdtTimeFloat,
    gdtHyperLink, gdtAutoNumberGUIDString, gdtAutoNumberInt, gdtMemo, gdtBlob, gdtPicture,
    gdtLinkedPicture, gdtMultiMedia, gdtLinkedMultiMedia, gdtDocument, gdtLinkedDocument,
    gdtManualGUIDString, gdtAutoNumberGUIDOctets, gdtManualGUIDOctets); ['External=systemcatalog'];
  { How the page is placed in the browser's window. }
  TWebPageAlignment = (paLeft, paRight, paCenter, paStretched, paHStretched); ['External=systemcatalog'];

  { A field of a table or query. }
  TCatalogField = class(TObject)
  public
    FieldName: String;
    LookupKind: TLookupKind;
    RelatedTable: String;
    RelatedKeyField: String;
    RelatedDisplayField: String;
    DataType: TGenericDataType;
  end; ['External=systemcatalog'];

  { A table of the application: its fields and its parameters
    (name=value lines). }
  TTableData = class(TObject)
  public
    Name: String;
    Parameters: TStringList;
    function AddField(Name: String; LookupKind: TLookupKind; RelatedTable, RelatedKeyField, RelatedDisplayField: String; DataType: TGenericDataType): TCatalogField;
    { The field of that name (case ignored), or nil. }
    function FindField(Name: String): TCatalogField;
  end; ['External=systemcatalog'];

  { A query of the application. }
  TQueryData = class(TTableData)
  end; ['External=systemcatalog'];

  { The packages the application uses and their settings. }
  TPackagesConfig = class(TJObject)
  end; ['External=systemcatalog'];

  { A page of the application: its address, title, state and parameters;
    MainForm is the form its state opens with. }
  TPageInfo = class(TObject)
  public
    URL: String;
    Title: String;
    State: String;
    Params: String;
    MainForm: String;
  end; ['External=systemcatalog'];

  { Makes a data source's new record with its fields' defaults. }
  TCreateRecordFieldsFunction = function: TJObject; ['External=systemcatalog'];

  { The application's catalog in the browser, filled by the application's
    catalog unit when the programme starts. }
  TCatalog = class(TObject)
  public
    HttpPort: Integer;
    HttpsPort: Integer;
    WebPageAlignment: TWebPageAlignment;
    PageMarginLeft: Integer;
    PageMarginTop: Integer;
    PageMarginRight: Integer;
    PageMarginBottom: Integer;
    ResourcesPackaged: Boolean;
    DefaultTheme: String;
    PackagesConfig: TPackagesConfig;
    function AddTableData(Name: String): TTableData;
    function AddQueryData(Name: String): TQueryData;
    procedure AddItemData(Name: String);
    function AddPageInfo(URL, Title, State, Params: String): TPageInfo;
    { Reads the pages' states once they are all added. }
    procedure ParsePages;
    procedure RegisterDataSource(Name: String; CreateRecordFields: TCreateRecordFieldsFunction);
    function FindTableData(Name: String): TTableData;
    function FindQueryData(Name: String): TQueryData;
    { The page of an address, or nil. }
    function FindPage(URL: String): TPageInfo;
    function IsItem(Name: String): Boolean;
    { A data source's new record; nil for one the catalog does not know. }
    function CreateRecordFields(Name: String): TJObject;
  end; ['External=systemcatalog'];

  { Makes the form of a module by its name with its initial parameters;
    nil for a name that names no form. }
  TCreateModuleFormFunction = function(ModuleName: String; InitialParameters: String): TWebForm; ['External=systemcatalog'];
  { Gives the web method of a name: a new one that frees itself when its
    call ends, or the one kept for the name; nil for a name that names no
    web method. }
  TGetWebMethodFunction = function(WebMethodName: String; DestroyOnTerminate: Boolean): WebMethod; ['External=systemcatalog'];

var
  { The form or page address the application opens with. }
  gvMainFormID: String; ['External=systemcatalog'];
  { Set by the application's catalog unit. }
  CreateModuleFormFunction: TCreateModuleFormFunction; ['External=systemcatalog'];
  GetWebMethodFunction: TGetWebMethodFunction; ['External=systemcatalog'];
  Catalog: TCatalog; ['External=systemcatalog'];

{ Starts the application, once a page: opens the main page's form (or the
  main form) through the form factory and puts it into the page. }
procedure _InitVapp; ['External=systemcatalog'];

implementation

end.
