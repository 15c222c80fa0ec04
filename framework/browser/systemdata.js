// The run-time library of SystemData: the records of the browser side and
// the data sources that page them, under the names SystemData.pas declares.

// A record of the browser side is a plain object of the script: generated
// code makes it with its fields; these are the status fields' defaults
// (dbsUnChanged, dusUnchanged) for one made here.
function TDBObject() {
  this.Status = 3;
  this.UpdateStatus = 0;
}

// A data source holds a page of records: PageSize records at most (0: no
// limit) of the RecordCount that the source has. Refresh and Post tell the
// controls bound to it through OnDataChange.
_RtDefine("TWebDataSource", "TComponent", {
  Refresh: function () { _FireEvent(this.FOnDataChange, this); },
  Post: function () { _FireEvent(this.FOnDataChange, this); },
  OnDataChange: { get: function () { return this.FOnDataChange; }, set: function (v) { this.FOnDataChange = v; } }
}, function () {
  this.FOnDataChange = _NoEvent();
  this.PageSize = 0;
  this.RecordCount = 0;
});
