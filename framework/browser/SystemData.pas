{ Records of the browser side and the data sources that page them from
  the server.

  Declarations only: the JavaScript run-time library's file systemdata.js
  implements them under these names. }
unit SystemData; ['External=systemdata'];

interface

uses
  SystemClasses;

type
  TDBObjectStatus = (dbsModified, dbsDeleted, dbsNew, dbsUnChanged); ['External=systemdata'];
  TDBObjectUpdateStatus = (dusUnchanged, dusModifiedByOthers, dusDeletedByOthers); ['External=systemdata'];

  TDBObject = class(TJObject)
  public
    Status: TDBObjectStatus;
    UpdateStatus: TDBObjectUpdateStatus;
  end; ['Serializable=True', 'External=systemdata'];

  TWebDataSource = class(TComponent)
  private
    FOnDataChange: TNotifyEvent;
  public
    PageSize: Integer;
    RecordCount: Integer;
    procedure Refresh; virtual;
    procedure Post; virtual;
    property OnDataChange: TNotifyEvent read FOnDataChange write FOnDataChange;
  end; ['External=systemdata'];

implementation

end.
