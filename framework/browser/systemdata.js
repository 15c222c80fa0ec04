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
  // The form the source is the data source of hears of a refresh and a
  // post (its submit) before and after.
  Refresh: function () { this._RtAround("FOnBeforeRefresh", "FOnAfterRefresh"); },
  Post: function () { this._RtAround("FOnBeforeSubmit", "FOnAfterSubmit"); },
  _RtAround: function (before, after) {
    var form = this._RtForm;
    if (form != null) _FireEvent(form[before], form);
    _FireEvent(this.FOnDataChange, this);
    if (form != null) _FireEvent(form[after], form);
  },
  OnDataChange: { get: function () { return this.FOnDataChange; }, set: function (v) { this.FOnDataChange = v; } }
}, function () {
  this.FOnDataChange = _NoEvent();
  this._RtForm = null;
  this.PageSize = 0;
  this.RecordCount = 0;
});
